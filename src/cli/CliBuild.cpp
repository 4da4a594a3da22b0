// build CONFIG
#include "cli/Cli.h"
#include "image/USaveBincc.h"

#include <QDir>

namespace marvex::cli {

int cmdBuild(Cli& cli, const QStringList& args)
{
    if (args.size() != 1) {
        cli.err << "usage: marvex-cli build CONFIG" << Qt::endl;
        return Unreadable;
    }
    if (!openConfiguration(cli, args.first()))
        return Refused;
    const ActiveConfiguration& configuration = cli.ctx.configuration;
    const BuildResult built = BuildDeviceImage(configuration);
    if (!built.ok) {
        cli.err << built.error << Qt::endl;
        return built.fileUnreadable ? Unreadable : Refused;
    }
    QString error;
    if (!WriteDeviceImage(configuration, built.image, &error)) {
        cli.err << error << Qt::endl;
        return Refused;
    }
    const DeviceImage& image = built.image;
    cli.out << QDir::toNativeSeparators(configuration.bankPath()) << ": "
            << (image.layout == DeviceImage::Layout::Current ? "current" : "older") << " layout, "
            << image.bytes.size() << " bytes, " << image.requestCount
            << (image.requestCount == 1 ? " request" : " requests") << Qt::endl;
    return Ok;
}

} // namespace marvex::cli
