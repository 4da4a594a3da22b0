// dump FILE
#include "cli/Cli.h"
#include "core/image/DeviceImageDump.h"

#include <QFile>

namespace marvex::cli {

int cmdDump(Cli& cli, const QStringList& args)
{
    if (args.size() != 1) {
        cli.err << "usage: marvex-cli dump FILE" << Qt::endl;
        return Unreadable;
    }
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly)) {
        cli.err << args.first() << ": " << file.errorString() << Qt::endl;
        return Unreadable;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        cli.err << args.first() << ": " << file.errorString() << Qt::endl;
        return Unreadable;
    }
    const Result<ImageDescription> description = describeDeviceImage(bytes);
    if (!description) {
        cli.err << args.first() << ": " << description.error() << Qt::endl;
        return Refused;
    }
    cli.out << description->text;
    cli.out.flush();
    if (!description->checksumRight) {
        cli.err << args.first() << ": the checksum is wrong" << Qt::endl;
        return Refused;
    }
    return Ok;
}

} // namespace marvex::cli
