// build CONFIG
#include "cli/Cli.h"
#include "core/image/USaveBincc.h"

#include <QDir>

namespace marvex::cli {

namespace {

class BuildCommand final : public ConfigurationCommand {
public:
    BuildCommand()
        : ConfigurationCommand("build", "build CONFIG/bin/bank.bin")
    {
    }

    Exit runOn(Cli& cli) override
    {
        Exit failure = Exit::Done;
        const std::optional<DeviceImage> written = buildAndWriteImage(cli, failure);
        if (!written)
            return failure;
        const DeviceImage& image = *written;
        cli.out << QDir::toNativeSeparators(cli.ctx.configuration.bankPath()) << ": "
                << (image.layout == DeviceImage::Layout::Current ? "current" : "older") << " layout, "
                << image.bytes.size() << " bytes, " << image.requestCount
                << (image.requestCount == 1 ? " request" : " requests") << Qt::endl;
        return Exit::Done;
    }
};

} // namespace

std::unique_ptr<Command> makeBuildCommand()
{
    return std::make_unique<BuildCommand>();
}

std::optional<DeviceImage> buildAndWriteImage(Cli& cli, Exit& failure)
{
    BuildResult built = BuildDeviceImage(cli.ctx.configuration, cli.ctx.messages);
    if (!built.ok) {
        cli.err << built.error << Qt::endl;
        failure = built.fileUnreadable ? Exit::FileOrUsage : Exit::Refused;
        return std::nullopt;
    }
    if (const Result<> written = WriteDeviceImage(cli.ctx.configuration, built.image, cli.ctx.messages); !written) {
        cli.err << written.error() << Qt::endl;
        failure = Exit::FileOrUsage;
        return std::nullopt;
    }
    return std::move(built.image);
}

} // namespace marvex::cli
