// build CONFIG
#include "cli/Cli.h"
#include "core/image/USaveBincc.h"

#include <QDir>

namespace marvex::cli {

namespace {

// Builds the device image of the open configuration and writes it, then reports the bank path,
// layout, size and request count in one line on stdout. A failure leaves through refuse(), which
// prints the error's text on stderr and turns its kind into the exit code, so the summary line
// appears only after a successful write.
class BuildCommand final : public ConfigurationCommand {
public:
    BuildCommand()
        : ConfigurationCommand("build", "build CONFIG/bin/bank.bin")
    {
    }

    Exit runOn(Cli& cli) override
    {
        const Expected<DeviceImage, Error> written = buildAndWriteDeviceImage(cli.ctx.configuration, cli.ctx.messages);
        if (!written)
            return refuse(cli, written.error());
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

} // namespace marvex::cli
