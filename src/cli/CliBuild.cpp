// build
#include "cli/Cli.h"

namespace marvex::cli {

int cmdBuild(Cli& cli, const QStringList&)
{
    cli.err << "marvex-cli: the build command is not available in this build" << Qt::endl;
    return Unreadable;
}

} // namespace marvex::cli
