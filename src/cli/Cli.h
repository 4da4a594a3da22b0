#pragma once
// marvex-cli: the configurator's rules without a display. Each command is a class with its
// own QCommandLineParser, on which it declares its arguments and options; its usage is
// generated from that parser, and the list of commands from the command table (Commands.cpp).
#include "core/shell/AppContext.h"
#include "core/tables/ConfigurationLists.h"
#include "foundation/Result.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>
#include <span>

namespace marvex::cli {

// The exit codes of every command; the README's marvex-cli section documents the same table.
enum class Exit : int {
    // The command did what it was asked.
    Done = 0,
    // Input refused: a check failed, a name refused, an unknown configuration, an option that
    // does not fit (an existing file without --force, the wrong way of updating for the
    // hardware), a value outside its range, a device that does not answer.
    Refused = 1,
    // A file that cannot be read or written (not well-formed XML included), or a usage error:
    // a missing or extra argument, an unknown option, an option value of the wrong form.
    FileOrUsage = 2,
};

struct Cli {
    AppContext& ctx;
    QTextStream& out;
    QTextStream& err;
};

// A positional argument as the usage shows it: NAME, or [NAME] when it may be left out.
struct Argument {
    const char* name;
    const char* description;
    bool optional = false;
};

class Command {
public:
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const QString& name() const { return name_; }
    const QString& summary() const { return summary_; }

    // The usage generated from the parser: the usage line, the summary, the options and the
    // arguments.
    QString usage() const;

    // Reads the arguments after the command word. Returns the exit code when the command ends
    // here: Done once --help has printed the usage on stdout, FileOrUsage once a usage error
    // has printed its reason and the usage on stderr; nothing when run() may follow.
    // A command of actions (signals import, signals export) hands the words after its action
    // to the action's command.
    virtual std::optional<Exit> parse(const QStringList& args, QTextStream& out, QTextStream& err);

    // Whether run() needs the workspace started up (Marvex.xml, the language, the folders).
    virtual bool usesWorkspace() const { return true; }
    // Whether run() writes files in the workspace: a workspace where no file can be created is
    // then refused before run(); a command that only reads runs there all the same.
    virtual bool writesWorkspace() const { return true; }

    // Does the work, on the arguments parse() accepted.
    virtual Exit run(Cli& cli) = 0;

protected:
    Command(const char* name, const char* summary, const QList<Argument>& arguments,
            const QList<QCommandLineOption>& options = {});

    // Reads the arguments that parsed into the command's own values (a port, a list of
    // actions) by the command's own rules; fails with the reason for a usage error.
    virtual Result<> readArguments() { return {}; }

    // Lets an option that takes a value be given more than once (its values in order).
    void allowRepeats(const QCommandLineOption& option);

    const QCommandLineParser& parser() const { return parser_; }
    // The positional argument at index (an optional one left out gives an empty text).
    QString argument(qsizetype index) const { return parser_.positionalArguments().value(index); }

private:
    QString name_;
    QString summary_;
    QStringList argumentNames_;              // the positional arguments in order
    qsizetype required_ = 0;                 // how many of them must be given
    QList<QCommandLineOption> valueOptions_; // options that take a value: each at most once
    QCommandLineParser parser_;
};

// A command on one configuration, named by its first argument CONFIG: run() opens it, or
// prints Msg::ProjectNotValid and refuses it when its folder does not exist, then goes on in
// runOn().
class ConfigurationCommand : public Command {
public:
    Exit run(Cli& cli) override;

protected:
    // arguments: those after CONFIG.
    ConfigurationCommand(const char* name, const char* summary, const QList<Argument>& arguments = {},
                         const QList<QCommandLineOption>& options = {});

    // Does the work on the configuration, open in cli.ctx.configuration.
    virtual Exit runOn(Cli& cli) = 0;

    QString configurationName() const { return argument(0); }

    // Both lists of the configuration with the ParGen.xml values they depend on, the notes on
    // stderr; nothing when they cannot be read completely (the reason is then on stderr).
    static std::optional<ConfigurationLists> configurationLists(Cli& cli);
};

using CommandFactory = std::unique_ptr<Command> (*)();

// A command whose first argument names one of its actions, each a command of its own named
// "COMMAND ACTION" (signals list, template save): the action parses the arguments after it and
// runs. Without an action, or with an option first, the usage of the command itself.
class CommandWithActions : public Command {
public:
    CommandWithActions(const char* name, const char* summary, std::span<const CommandFactory> actions);

    std::optional<Exit> parse(const QStringList& args, QTextStream& out, QTextStream& err) override;
    bool usesWorkspace() const override { return !action_ || action_->usesWorkspace(); }
    bool writesWorkspace() const override { return !action_ || action_->writesWorkspace(); }
    Exit run(Cli& cli) override { return action_ ? action_->run(cli) : Exit::FileOrUsage; }

private:
    std::span<const CommandFactory> actions_;
    std::unique_ptr<Command> action_;
};

// The commands in the order the overview lists them.
std::span<const CommandFactory> commandTable();
// The command of that name; nullptr for none.
std::unique_ptr<Command> findCommand(const QString& name);

// The options that go before the command word: --workspace DIR, --help, --version.
class GlobalOptions {
public:
    GlobalOptions();
    // The global options and the usage line, generated from the parser.
    QString helpText() const;
    // Fails for an unknown option or --workspace without a value.
    Result<> parse(const QStringList& arguments);
    bool helpAsked() const;
    bool versionAsked() const;
    // The workspace folder given, or nothing.
    std::optional<QString> workspace() const;
    // The command word and its arguments.
    QStringList command() const { return parser_.positionalArguments(); }

private:
    QCommandLineParser parser_;
};

// What marvex-cli --help prints: the usage line, the global options and every command with
// its summary.
QString overview();

// The program's usage line reads "Usage: marvex-cli ..." whatever path started it; words
// goes after the program name.
QString withProgramName(QString helpText, const QString& words);

std::unique_ptr<Command> makeNewCommand();
std::unique_ptr<Command> makeListCommand();
std::unique_ptr<Command> makeDuplicateCommand();
std::unique_ptr<Command> makeRenameCommand();
std::unique_ptr<Command> makeDeleteCommand();
std::unique_ptr<Command> makeArchiveCommand();
std::unique_ptr<Command> makeUnarchiveCommand();
std::unique_ptr<Command> makeLangCommand();
std::unique_ptr<Command> makeCheckCommand();
std::unique_ptr<Command> makeBuildCommand();
std::unique_ptr<Command> makeDumpCommand();
std::unique_ptr<Command> makeGsdCommand();
std::unique_ptr<Command> makeUpdateCommand();
std::unique_ptr<Command> makeMapCommand();
std::unique_ptr<Command> makePlcCommand();
std::unique_ptr<Command> makeReportCommand();
std::unique_ptr<Command> makeExportCommand();
std::unique_ptr<Command> makeImportCommand();
std::unique_ptr<Command> makeDiffCommand();
std::unique_ptr<Command> makeSignalsCommand();
std::unique_ptr<Command> makeTemplateCommand();
std::unique_ptr<Command> makePlanCommand();
std::unique_ptr<Command> makeSimulateCommand();
std::unique_ptr<Command> makeScanCommand();
std::unique_ptr<Command> makeHelpCommand();

// The exit code of a failure of that kind: the one place where kinds become exit codes.
Exit exitFor(ErrorKind kind);
// Prints the error's text on stderr and gives its exit code.
Exit refuse(Cli& cli, const Error& error);
// Refuses a file that exists unless --force was given, saying so on stderr; nothing when the
// file may be written.
std::optional<Exit> refuseExistingFile(Cli& cli, const QString& file, bool force);

} // namespace marvex::cli
