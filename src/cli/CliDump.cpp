// dump
#include "cli/Cli.h"

namespace marvex::cli {

int cmdDump(Cli& cli, const QStringList&)
{
    cli.err << "marvex-cli: the dump command is not available in this build" << Qt::endl;
    return Unreadable;
}

} // namespace marvex::cli
