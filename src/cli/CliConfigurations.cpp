// new NAME, list, duplicate, rename, delete, archive, unarchive
#include "core/shell/ConfigurationArchive.h"
#include "core/shell/Configurations.h"
#include "cli/Cli.h"

#include <QDir>

namespace marvex::cli {

namespace {

// This option and the next are both spelled --force on the command line. They are separate objects
// so that each command shows its own help text. The command constructors copy them, so the make
// functions below may run only after this file's namespace-scope constants have been initialised,
// not from the static initialiser of another file.
const QCommandLineOption deleteForceOption(QStringLiteral("force"),
                                           QStringLiteral("delete for good where the system has no trash"));
const QCommandLineOption archiveForceOption(QStringLiteral("force"), QStringLiteral("replace FILE when it exists"));

// Turns an outcome without a value into an exit code. Success gives Exit::Done and prints nothing;
// on failure the exit code is whatever refuse returns for the error. Commands whose error type is
// not Error cannot pass through here and handle their result themselves.
Exit done(Cli& cli, const Expected<void, Error>& outcome)
{
    return outcome ? Exit::Done : refuse(cli, outcome.error());
}

class DuplicateCommand final : public Command {
public:
    DuplicateCommand()
        : Command("duplicate", "copy the configuration CONFIG, every file of it, to the new configuration NEW",
                  {{"CONFIG", "the configuration to copy"}, {"NEW", "the name of the copy"}})
    {
    }

    Exit run(Cli& cli) override
    {
        return done(cli, duplicateConfiguration(cli.ctx.workspace, argument(0), argument(1), cli.ctx.messages));
    }
};

class RenameCommand final : public Command {
public:
    RenameCommand()
        : Command("rename", "rename the configuration CONFIG to NEW",
                  {{"CONFIG", "the configuration to rename"}, {"NEW", "its new name"}})
    {
    }

    Exit run(Cli& cli) override
    {
        return done(cli, renameConfiguration(cli.ctx.workspace, argument(0), argument(1), cli.ctx.messages));
    }
};

class DeleteCommand final : public Command {
public:
    DeleteCommand()
        : Command("delete", "move the configuration CONFIG to the system's trash",
                  {{"CONFIG", "the configuration to delete"}}, {deleteForceOption})
    {
    }

    Exit run(Cli& cli) override
    {
        // The first attempt uses ToTrash even when --force was given, so --force alone never skips
        // the trash.
        const Expected<void, DeleteFailure> deleted =
            deleteConfiguration(cli.ctx.workspace, argument(0), DeleteMode::ToTrash, cli.ctx.messages);
        if (deleted)
            return Exit::Done;
        // Deleting for good needs both conditions: the failure must be the missing trash, and
        // --force must be set. With noTrash true but no --force, or with --force but some other
        // failure, the first error is reported and no second attempt is made.
        if (!deleted.error().noTrash || !parser().isSet(deleteForceOption))
            return refuse(cli, deleted.error().error);
        const Expected<void, DeleteFailure> gone =
            deleteConfiguration(cli.ctx.workspace, argument(0), DeleteMode::ForGood, cli.ctx.messages);
        if (gone)
            return Exit::Done;
        // From here the second attempt's error is the one that counts; the missing trash was
        // already answered by --force.
        return refuse(cli, gone.error().error);
    }
};

class ArchiveCommand final : public Command {
public:
    ArchiveCommand()
        : Command("archive", "write the configuration CONFIG into FILE, one .zip with a manifest",
                  {{"CONFIG", "the configuration to archive"}, {"FILE", "the .zip file to write"}},
                  {archiveForceOption})
    {
    }

    // It writes FILE, wherever that is, and only reads in the workspace.
    bool writesWorkspace() const override { return false; }

    Exit run(Cli& cli) override
    {
        // A value in the optional is the exit code to stop with; an empty one means go on. The
        // test comes before archiveConfiguration so that a refusal leaves an existing FILE as it
        // was.
        if (const std::optional<Exit> refused =
                refuseExistingFile(cli, argument(1), parser().isSet(archiveForceOption)))
            return *refused;
        return done(cli, archiveConfiguration(cli.ctx.workspace, argument(0), argument(1), cli.ctx.messages));
    }
};

class UnarchiveCommand final : public Command {
public:
    UnarchiveCommand()
        : Command("unarchive",
                  "add the configuration of the archive FILE to PROJECTS under its own name (the first free "
                  "one of NAME (2), NAME (3), ... when it is taken) or under NAME (refused when it is taken); "
                  "prints the name taken",
                  {{"FILE", "an archive written by archive"}, {"NAME", "the name to give the configuration", true}})
    {
    }

    Exit run(Cli& cli) override
    {
        // An absent or empty NAME keeps the archive's own name and lets a number be added when it
        // is taken. A NAME given by the user is used exactly or refused, so a script that asks for
        // one name does not get another.
        const NameTaken taken = argument(1).isEmpty() ? NameTaken::FirstFreeName : NameTaken::Refuse;
        const Expected<QString, Error> added =
            unarchiveConfiguration(cli.ctx.workspace, argument(0), argument(1), taken, cli.ctx.messages);
        if (!added)
            return refuse(cli, added.error());
        // The name is printed because it can differ from the archived one: if NAME exists already,
        // the configuration may arrive as NAME (2).
        cli.out << *added << '\n';
        return Exit::Done;
    }
};

class NewCommand final : public Command {
public:
    NewCommand()
        : Command("new", "create the configuration NAME (PROJECTS/NAME and its bin folder)",
                  {{"NAME", "the configuration's folder name inside PROJECTS"}})
    {
    }

    Exit run(Cli& cli) override
    {
        // The error is a Msg here, not an Error, so done and refuse do not fit. The text is looked
        // up in the context's messages and each failure ends as Exit::Refused.
        const Expected<QString, Msg> created = createConfiguration(cli.ctx.workspace, argument(0));
        if (!created) {
            cli.err << cli.ctx.msg(created.error()) << Qt::endl;
            return Exit::Refused;
        }
        return Exit::Done;
    }
};

class ListCommand final : public Command {
public:
    ListCommand()
        : Command("list", "list the configurations, one a line", {})
    {
    }

    // It only reads in the workspace.
    bool writesWorkspace() const override { return false; }

    Exit run(Cli& cli) override
    {
        // With no configurations the loop prints nothing and the command still succeeds.
        for (const QString& name : listConfigurations(cli.ctx.workspace))
            cli.out << name << '\n';
        return Exit::Done;
    }
};

} // namespace

// The command classes sit in an unnamed namespace, so other files can create them only through
// these functions, and they see no more than the Command interface.
std::unique_ptr<Command> makeNewCommand()
{
    return std::make_unique<NewCommand>();
}

std::unique_ptr<Command> makeListCommand()
{
    return std::make_unique<ListCommand>();
}

std::unique_ptr<Command> makeDuplicateCommand()
{
    return std::make_unique<DuplicateCommand>();
}

std::unique_ptr<Command> makeRenameCommand()
{
    return std::make_unique<RenameCommand>();
}

std::unique_ptr<Command> makeDeleteCommand()
{
    return std::make_unique<DeleteCommand>();
}

std::unique_ptr<Command> makeArchiveCommand()
{
    return std::make_unique<ArchiveCommand>();
}

std::unique_ptr<Command> makeUnarchiveCommand()
{
    return std::make_unique<UnarchiveCommand>();
}

} // namespace marvex::cli
