// check CONFIG
#include "cli/Cli.h"
#include "core/access/Configuration.h"

namespace marvex::cli {

namespace {

class CheckCommand final : public ConfigurationCommand {
public:
    CheckCommand()
        : ConfigurationCommand("check", "validate ParGen.xml, sdo.xml and signals.xml of CONFIG")
    {
    }

    // It only reads in the workspace.
    bool writesWorkspace() const override { return false; }

    // Every fault of the configuration (readConfiguration, the reading the build refuses by):
    // a file that cannot be read goes to stderr, each failing check to stdout, in the order
    // the steps write the files; a warning (a signal no request carries) goes to stderr and
    // leaves the exit code as it is.
    Exit runOn(Cli& cli) override
    {
        const ConfigurationRead read = readConfiguration(cli.ctx.configuration, cli.ctx.messages);
        bool unreadable = false;
        QStringList failures;
        for (const ConfigurationFault& fault : read.faults) {
            if (fault.unreadable) {
                cli.err << fault.text << Qt::endl;
                unreadable = true;
            } else {
                failures << fault.text;
            }
        }
        for (const QString& line : failures)
            cli.out << line << '\n';
        cli.out.flush();
        for (const QString& warning : read.warnings)
            cli.err << warning << '\n';
        cli.err.flush();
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
