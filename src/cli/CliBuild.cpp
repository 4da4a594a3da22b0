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
    BuildResult built = BuildDeviceImage(cli.ctx.configuration);
    if (!built.ok) {
        cli.err << built.error << Qt::endl;
        exitCode = built.fileUnreadable ? Unreadable : Refused;
        return std::nullopt;
    }
    if (const Result<> written = WriteDeviceImage(cli.ctx.configuration, built.image); !written) {
        cli.err << written.error() << Qt::endl;
        exitCode = Unreadable;
        return std::nullopt;
    }
    return std::move(built.image);
}

} // namespace marvex::cli
