// The command table, the options before the command word, the overview and help.
#include "cli/Cli.h"

#include <algorithm>
#include <vector>

namespace marvex::cli {

namespace {

// The constructor registers these same objects that isSet() and value() are later asked about, so
// an option's spelling stands in one place.
const QCommandLineOption
    workspaceOption(QStringLiteral("workspace"),
                    QStringLiteral("use DIR as the workspace (by default the executable's folder, or for an installed "
                                   "copy the user's data folder)"),
                    QStringLiteral("DIR"));
const QCommandLineOption globalHelpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                          QStringLiteral("show this text"));
const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("show the version"));

// help [COMMAND]: the overview, or the usage of one command.
class HelpCommand final : public Command {
public:
    HelpCommand()
        : Command("help", "list the commands, or show the arguments and options of COMMAND",
                  {{"COMMAND", "the command to describe", true}})
    {
    }
    // With false, runProgram skips openWorkspace, so help also answers where the workspace's files
    // cannot be read.
    bool usesWorkspace() const override { return false; }

    Exit run(Cli& cli) override
    {
        if (described_)
            cli.out << described_->usage();
        else
            cli.out << overview();
        return Exit::Done;
    }

protected:
    // An unknown name is refused here, so run() can take a null described_ to mean that no command
    // was named.
    Result<> readArguments() override
    {
        if (argument(0).isEmpty())
            return {};
        described_ = findCommand(argument(0));
        if (!described_)
            return fail(QStringLiteral("unknown command %1").arg(argument(0)));
        return {};
    }

private:
    // A fresh object from findCommand, owned here and asked for its usage but not run; "help help"
    // simply holds a second HelpCommand.
    std::unique_ptr<Command> described_;
};

} // namespace

std::unique_ptr<Command> makeHelpCommand()
{
    return std::make_unique<HelpCommand>();
}

// The span points into a static array and so stays valid after the return. The order of the
// entries is the order in which overview() lists the commands.
std::span<const CommandFactory> commandTable()
{
    static const CommandFactory table[] = {
        makeNewCommand,     makeListCommand,      makeDuplicateCommand, makeRenameCommand, makeDeleteCommand,
        makeArchiveCommand, makeUnarchiveCommand, makeLangCommand,      makeCheckCommand,  makeMapCommand,
        makeExportCommand,  makeImportCommand,    makeDiffCommand,      makeBuildCommand,  makeDumpCommand,
        makeGsdCommand,     makePlcCommand,       makeReportCommand,    makeUpdateCommand, makeSimulateCommand,
        makeSignalsCommand, makeTemplateCommand,  makePlanCommand,      makeScanCommand,   makeHelpCommand,
    };
    return table;
}

// Builds the commands one by one in table order until a name matches exactly, case included; those
// that do not match are destroyed at once. An unknown name gives nullptr, which callers must test
// for.
std::unique_ptr<Command> findCommand(const QString& name)
{
    for (const CommandFactory make : commandTable()) {
        std::unique_ptr<Command> command = make();
        if (command->name() == name)
            return command;
    }
    return nullptr;
}

GlobalOptions::GlobalOptions()
{
    // Everything from the command word on belongs to the command.
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser_.addOption(workspaceOption);
    parser_.addOption(globalHelpOption);
    parser_.addOption(versionOption);
    // This entry only feeds the help text: the parser accepts a line without a command, and
    // runProgram tests for that itself.
    parser_.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("one of the commands below"),
                                  QStringLiteral("COMMAND [ARGUMENTS]"));
}

// QCommandLineParser::parse reports a bad option instead of ending the program, so the caller
// chooses the output and exit code. The first argument is taken as the program's name. Call this
// before the queries below.
Result<> GlobalOptions::parse(const QStringList& arguments)
{
    if (!parser_.parse(arguments))
        return fail(parser_.errorText());
    return {};
}

bool GlobalOptions::helpAsked() const
{
    return parser_.isSet(globalHelpOption);
}

bool GlobalOptions::versionAsked() const
{
    return parser_.isSet(versionOption);
}

// nullopt means the option was not given, which differs from an empty value; if it was repeated,
// the last value counts.
std::optional<QString> GlobalOptions::workspace() const
{
    if (!parser_.isSet(workspaceOption))
        return std::nullopt;
    return parser_.value(workspaceOption);
}

QString GlobalOptions::helpText() const
{
    return withProgramName(parser_.helpText(), {});
}

QString overview()
{
    std::vector<std::unique_ptr<Command>> commands;
    for (const CommandFactory make : commandTable())
        commands.push_back(make());
    // The widest name must be known before the first line is written: with a longest name of 9
    // characters, one of 3 gets 6 spaces of padding.
    qsizetype width = 0;
    for (const auto& command : commands)
        width = std::max(width, command->name().size());

    // The help text depends on the declared options and not on parsed arguments, so a new
    // GlobalOptions serves even after a failed parse.
    QString text = GlobalOptions().helpText();
    text += QStringLiteral("\nCommands:\n");
    for (const auto& command : commands)
        text += QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(width), command->summary());
    text += QStringLiteral("\n\"marvex-cli help COMMAND\" and \"marvex-cli COMMAND --help\" show the arguments\n"
                           "and options of COMMAND.\n");
    return text;
}

} // namespace marvex::cli
