// check CONFIG
#include "core/access/SdoCheck.h"
#include "cli/Cli.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenCheck.h"
#include "core/params/ParGenFile.h"

#include <optional>

namespace marvex::cli {

namespace {

// What checking one file of a configuration found: the text of every failing check in
// check order, or the reason the file could not be read at all.
struct FileCheck {
    QStringList failures;
    std::optional<QString> unreadable;
    QStringList notes; // remarks on stderr that do not make the check fail
};

// ParGen.xml as the Set Communication dialog would check it after loading it: missing
// elements take the dialog's defaults, a missing file proposes all the defaults.
FileCheck checkParGen(const AppContext& ctx)
{
    FileCheck result;
    const Result<ParGenFile> file = ParGenFile::load(ctx.configuration.parGenPath());
    if (!file) {
        result.unreadable = file.error();
        return result;
    }
    for (const ParGenFailure& failure : Controllo_Dati(GeneralParameters::fromFile(*file)))
        result.failures << ctx.msg(failure.message);
    return result;
}

// The request lists of sdo.xml as the access dialog checks them after loading them.
FileCheck checkRequestLists(const AppContext& ctx)
{
    FileCheck result;
    Result<SdoCheckReport> sdo = checkSdoFile(ctx.configuration, ctx.messages);
    if (!sdo) {
        result.unreadable = sdo.error();
        return result;
    }
    result.failures = std::move(sdo->lines);
    result.notes = std::move(sdo->notes);
    return result;
}

class CheckCommand final : public ConfigurationCommand {
public:
    CheckCommand()
        : ConfigurationCommand("check", "validate ParGen.xml and sdo.xml of CONFIG")
    {
    }

    // It only reads in the workspace.
    bool writesWorkspace() const override { return false; }

    Exit runOn(Cli& cli) override
    {
        // The files in the order the steps write them; each adds its failing checks.
        const FileCheck checks[] = {
            checkParGen(cli.ctx),
            checkRequestLists(cli.ctx),
        };

        bool unreadable = false;
        QStringList failures;
        for (const FileCheck& check : checks) {
            if (check.unreadable) {
                cli.err << *check.unreadable << Qt::endl;
                unreadable = true;
            }
            for (const QString& note : check.notes)
                cli.err << note << Qt::endl;
            failures << check.failures;
        }
        for (const QString& line : failures)
            cli.out << line << '\n';
        cli.out.flush();
        if (unreadable)
            return Exit::FileOrUsage;
        return failures.isEmpty() ? Exit::Done : Exit::Refused;
    }
};

} // namespace

std::unique_ptr<Command> makeCheckCommand()
{
    return std::make_unique<CheckCommand>();
}

} // namespace marvex::cli
