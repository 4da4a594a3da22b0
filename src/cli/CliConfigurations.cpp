// new NAME, list
#include "core/shell/Configurations.h"
#include "cli/Cli.h"

namespace marvex::cli {

int cmdNew(Cli& cli, const QStringList& args)
{
    if (args.size() != 1) {
        cli.err << "usage: marvex-cli new NAME" << Qt::endl;
        return Unreadable;
    }
    const Expected<QString, int> created = createConfiguration(cli.ctx.workspace, args.first());
    if (!created) {
        cli.err << cli.ctx.msg(created.error()) << Qt::endl;
        return Refused;
    }
    return Ok;
}

int cmdList(Cli& cli, const QStringList& args)
{
    if (!args.isEmpty()) {
        cli.err << "usage: marvex-cli list" << Qt::endl;
        return Unreadable;
    }
    for (const QString& name : listConfigurations(cli.ctx.workspace))
        cli.out << name << '\n';
    return Ok;
}

} // namespace marvex::cli
