// dump FILE
#include "cli/Cli.h"
#include "core/image/DeviceImageDump.h"
#include "foundation/Files.h"

namespace marvex::cli {

namespace {

class DumpCommand final : public Command {
public:
    DumpCommand()
        : Command("dump", "decode a device image into readable text", {{"FILE", "a bank.bin of either layout"}})
    {
    }

    // It reads FILE and nothing of the workspace but the language.
    bool writesWorkspace() const override { return false; }

    Exit run(Cli& cli) override
    {
        const QString path = argument(0);
        // No device image is longer than the device's buffer: a longer file is refused unread.
        const Result<QByteArray> bytes = readWholeFile(path, kDeviceImageLimit);
        if (!bytes) {
            cli.err << bytes.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        const Result<ImageDescription> description = describeDeviceImage(*bytes, cli.ctx.messages);
        if (!description) {
            cli.err << path << ": " << description.error() << Qt::endl;
            return Exit::Refused;
        }
        cli.out << description->text;
        cli.out.flush();
        if (!description->checksumRight) {
            cli.err << cli.ctx.msg(Msg::DumpChecksumWrong).arg(path) << Qt::endl;
            return Exit::Refused;
        }
        return Exit::Done;
    }
};

} // namespace

std::unique_ptr<Command> makeDumpCommand()
{
    return std::make_unique<DumpCommand>();
}

} // namespace marvex::cli
