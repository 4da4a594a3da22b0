// gsd
#include "cli/Cli.h"

namespace marvex::cli {

int cmdGsd(Cli& cli, const QStringList&)
{
    cli.err << "marvex-cli: the gsd command is not available in this build" << Qt::endl;
    return Unreadable;
}

} // namespace marvex::cli
