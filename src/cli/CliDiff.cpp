// diff A B
#include "cli/Cli.h"
#include "core/shell/Configurations.h"
#include "core/image/DeviceImageDump.h"
#include "core/tables/ConfigurationDiff.h"
#include "foundation/Files.h"

#include <QDir>
#include <QFileInfo>

namespace marvex::cli {

namespace {

// A path to an existing regular file is a device image; anything else names a configuration.
bool isImagePath(const QString& word)
{
    // A folder gives false, so a word that matches a directory still counts as a configuration
    // name. So does a path to a file that does not exist. A relative word is looked up from the
    // current directory.
    return QFileInfo(word).isFile();
}

class DiffCommand final : public Command {
public:
    DiffCommand()
        : Command("diff", "show what differs between two configurations or two device images",
                  {{"A", "a configuration name, or a bank.bin file"},
                   {"B", "of the same kind as A; exit code 0 equal, 1 different, 2 unreadable"}})
    {
    }

    // It only reads.
    bool writesWorkspace() const override { return false; }

    Exit run(Cli& cli) override
    {
        // Testing A alone is enough because readArguments has refused a mixed pair; run relies on
        // that check having been made first.
        Result<QStringList> lines = isImagePath(argument(0)) ? diffOfImages(cli) : diffOfConfigurations(cli);
        if (!lines) {
            cli.err << lines.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        for (const QString& line : *lines)
            cli.out << line << '\n';
        cli.out.flush();
        // No lines means equal. Any line means different, which shares the code Exit::Refused;
        // unreadable input has already returned FileOrUsage above.
        return lines->isEmpty() ? Exit::Done : Exit::Refused;
    }

protected:
    Result<> readArguments() override
    {
        // The comparison is true only when exactly one word is an image file. An existing bank.bin
        // beside a mistyped path is therefore refused here, not searched for as a configuration.
        if (isImagePath(argument(0)) != isImagePath(argument(1)))
            return fail(QStringLiteral("A and B must both be configurations or both device image files"));
        return {};
    }

private:
    Result<QStringList> diffOfImages(Cli& cli) const
    {
        DecodedImage images[2];
        for (int i = 0; i < 2; ++i) {
            const QString path = argument(i);
            const Result<QByteArray> bytes = readWholeFile(path, kDeviceImageLimit);
            if (!bytes)
                return fail(bytes.error());
            Result<DecodedImage> image = decodeDeviceImage(*bytes, cli.ctx.messages);
            // The decoder is given only the bytes and does not know the path, so the path is put
            // in front to tell which of the two images failed. The read error above is passed on
            // unchanged.
            if (!image)
                return fail(QDir::toNativeSeparators(path) + QStringLiteral(": ") + image.error());
            images[i] = std::move(*image);
        }
        return diffImages(images[0], images[1], cli.ctx.messages);
    }

    Result<QStringList> diffOfConfigurations(Cli& cli) const
    {
        // Both sides are opened completely before anything is compared, and the first failure ends
        // the command, so no partial difference is printed.
        ActiveConfiguration configurations[2];
        for (int i = 0; i < 2; ++i) {
            const QString name = argument(i);
            Result<ActiveConfiguration> opened = openConfiguration(cli.ctx.workspace, name, cli.ctx.messages);
            if (!opened)
                return fail(opened.error());
            configurations[i] = std::move(opened).value();
        }
        return diffConfigurations(configurations[0], configurations[1], cli.ctx.messages);
    }
};

} // namespace

std::unique_ptr<Command> makeDiffCommand()
{
    return std::make_unique<DiffCommand>();
}

} // namespace marvex::cli
