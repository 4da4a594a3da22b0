// check CONFIG: the request lists of sdo.xml
#include "cli/CliCheckSdo.h"

#include "access/SdoCheck.h"

namespace marvex::cli {

// Runs the request list check and sorts what it found: notes go to stderr and failing lines to
// stdout. Only failing lines turn Ok into Refused; an unreadable file returns before either is
// printed.
int checkSdo(Cli& cli)
{
    const SdoCheckResult result = checkSdoFile(cli.ctx.configuration, cli.ctx.messages);
    if (!result.readable) {
        cli.err << result.error << Qt::endl;
        return Unreadable;
    }
    for (const QString& note : result.notes)
        cli.err << note << Qt::endl;
    for (const QString& line : result.lines)
        cli.out << line << '\n';
    cli.out.flush();
    return result.lines.isEmpty() ? Ok : Refused;
}

} // namespace marvex::cli
