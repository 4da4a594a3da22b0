// check
#include "cli/Cli.h"

namespace marvex::cli {

int cmdCheck(Cli& cli, const QStringList&)
{
    cli.err << "marvex-cli: the check command is not available in this build" << Qt::endl;
    return Unreadable;
}

} // namespace marvex::cli
