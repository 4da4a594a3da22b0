// gsd CONFIG OUT [--force]
#include "cli/Cli.h"
#include "core/gsd/ProfibusGsd.h"

#include <QDir>
#include <QFileInfo>

namespace marvex::cli {

int cmdGsd(Cli& cli, const QStringList& args)
{
    QStringList names;
    bool force = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--force"))
            force = true;
        else
            names << arg;
    }
    if (names.size() != 2 || names.at(1).isEmpty()) {
        cli.err << "usage: marvex-cli gsd CONFIG OUT [--force]" << Qt::endl;
        return Unreadable;
    }
    if (!openConfiguration(cli, names.at(0)))
        return Refused;

    const GsdAreaSizes sizes = readGsdAreaSizes(cli.ctx.configuration.parGenPath(), cli.ctx.messages);
    switch (sizes.status) {
    case GsdAreaSizes::Status::NoParGen:
        cli.err << cli.ctx.msg(Msg::GsdNeedsCommunication) << Qt::endl;
        return Refused;
    case GsdAreaSizes::Status::Unreadable:
        cli.err << sizes.problem << Qt::endl;
        return Unreadable;
    case GsdAreaSizes::Status::OutOfRange:
        cli.err << sizes.problem << Qt::endl;
        return Refused;
    case GsdAreaSizes::Status::Ok:
        break;
    }

    const QString fileName = gsdFileName(names.at(1));
    if (QFileInfo::exists(fileName) && !force) {
        cli.err << QDir::toNativeSeparators(fileName) << ": the file exists; --force replaces it" << Qt::endl;
        return Refused;
    }
    if (const Result<> written = Write_GSD_File(fileName, sizes.nbIn, sizes.nbOut, cli.ctx.messages); !written) {
        cli.err << written.error() << Qt::endl;
        return Unreadable;
    }
    cli.out << QDir::toNativeSeparators(fileName) << Qt::endl;
    return Ok;
}

} // namespace marvex::cli
