// build CONFIG
#include "cli/Cli.h"
#include "core/image/USaveBincc.h"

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
    int exitCode = Ok;
    const std::optional<DeviceImage> written = buildAndWriteImage(cli, exitCode);
    if (!written)
        return exitCode;
    const DeviceImage& image = *written;
    cli.out << QDir::toNativeSeparators(cli.ctx.configuration.bankPath()) << ": "
            << (image.layout == DeviceImage::Layout::Current ? "current" : "older") << " layout, "
            << image.bytes.size() << " bytes, " << image.requestCount
            << (image.requestCount == 1 ? " request" : " requests") << Qt::endl;
    return Ok;
}

std::optional<DeviceImage> buildAndWriteImage(Cli& cli, int& exitCode)
{
    Expected<DeviceImage, BuildError> built = BuildDeviceImage(cli.ctx.configuration);
    if (!built) {
        cli.err << built.error().text << Qt::endl;
        exitCode = built.error().fileUnreadable ? Unreadable : Refused;
        return std::nullopt;
    }
    if (const Result<> written = WriteDeviceImage(cli.ctx.configuration, *built); !written) {
        cli.err << written.error() << Qt::endl;
        exitCode = Refused;
        return std::nullopt;
    }
    return std::move(built).value();
}

} // namespace marvex::cli
