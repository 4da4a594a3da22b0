// update
#include "cli/Cli.h"

namespace marvex::cli {

int cmdUpdate(Cli& cli, const QStringList&)
{
    cli.err << "marvex-cli: the update command is not available in this build" << Qt::endl;
    return Unreadable;
}

} // namespace marvex::cli
