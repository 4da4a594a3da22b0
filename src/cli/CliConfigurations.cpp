// new NAME, list
#include "core/shell/Configurations.h"
#include "cli/Cli.h"

namespace marvex::cli {

namespace {

// Creates and lists the configurations of the workspace. Both commands derive straight from
// Command, since neither works on a configuration that is already open, and both hand the work to
// functions that take the workspace.
class NewCommand final : public Command {
public:
    NewCommand()
        : Command("new", "create the configuration NAME (PROJECTS/NAME and its bin folder)",
                  {{"NAME", "the configuration's folder name inside PROJECTS"}})
    {
    }

    Exit run(Cli& cli) override
    {
        // The error is a message id rather than a text, so ctx.msg() has to look it up before
        // printing. Whatever the reason, the exit code is Refused.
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
        for (const QString& name : listConfigurations(cli.ctx.workspace))
            cli.out << name << '\n';
        // No configurations at all is not a failure: nothing is printed and the code is still
        // Done.
        return Exit::Done;
    }
};

} // namespace

std::unique_ptr<Command> makeNewCommand()
{
    return std::make_unique<NewCommand>();
}

std::unique_ptr<Command> makeListCommand()
{
    return std::make_unique<ListCommand>();
}

} // namespace marvex::cli
