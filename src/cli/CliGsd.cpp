// gsd CONFIG OUT [--force]
#include "cli/Cli.h"
#include "core/gsd/ProfibusGsd.h"

#include <QDir>

namespace marvex::cli {

namespace {

const QCommandLineOption forceOption(QStringLiteral("force"), QStringLiteral("replace the file when it exists"));

class GsdCommand final : public ConfigurationCommand {
public:
    GsdCommand()
        : ConfigurationCommand("gsd", "write the PROFIBUS GSD file of CONFIG",
                               {{"OUT", "the file to write; \".gsd\" is added unless it ends so"}}, {forceOption})
    {
    }

    // It reads the configuration; OUT lies wherever it is named, and is checked on its own.
    bool writesWorkspace() const override { return false; }

    Exit runOn(Cli& cli) override
    {
        // The area sizes come from ParGen.xml and are needed for the file's content, so a failure
        // here ends the command before OUT is looked at.
        const Expected<GsdAreaSizes, Error> sizes =
            readGsdAreaSizes(cli.ctx.configuration.parGenPath(), cli.ctx.messages);
        if (!sizes)
            return refuse(cli, sizes.error());

        // The completed name is used for the existence check, the writing and the printed line.
        // For OUT "plant" the check must look at "plant.gsd"; testing the word as typed would miss
        // the file that is about to be replaced.
        const QString fileName = gsdFileName(argument(1));
        if (const std::optional<Exit> refused = refuseExistingFile(cli, fileName, parser().isSet(forceOption)))
            return *refused;
        // The writer returns only a text, so it is wrapped with the kind FileUnwritable to give
        // refuse the Error it expects.
        if (const Result<> written = Write_GSD_File(fileName, sizes->nbIn, sizes->nbOut, cli.ctx.messages); !written)
            return refuse(cli, Error{ErrorKind::FileUnwritable, written.error()});
        // Printed because the name can differ from the one typed.
        cli.out << QDir::toNativeSeparators(fileName) << Qt::endl;
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        if (argument(1).isEmpty())
            return fail(QStringLiteral("OUT is empty"));
        return {};
    }
};

} // namespace

std::unique_ptr<Command> makeGsdCommand()
{
    return std::make_unique<GsdCommand>();
}

} // namespace marvex::cli
