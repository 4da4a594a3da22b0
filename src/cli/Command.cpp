// The part every command shares: its parser, the usage generated from it and the usage errors.
#include "cli/Cli.h"

#include "core/shell/Configurations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace marvex::cli {

namespace {

const QCommandLineOption& helpOption()
{
    static const QCommandLineOption option(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                           QStringLiteral("show this help"));
    return option;
}

} // namespace

// Only the first line is changed, where the parser writes the usage: "Usage: /opt/bin/marvex-cli
// [options]" becomes "Usage: marvex-cli [--workspace DIR] update [options]" when words is
// "[--workspace DIR] update".
QString withProgramName(QString helpText, const QString& words)
{
    // QCommandLineParser names the program as it was started, often with a whole path.
    const QString started = QCoreApplication::arguments().value(0);
    QString program = QStringLiteral("marvex-cli");
    if (!words.isEmpty())
        program += QLatin1Char(' ') + words;
    const qsizetype lineEnd = helpText.indexOf(QLatin1Char('\n'));
    // An empty name would match at 0, so it counts as not found. A match below the first line, or
    // a text without a line end (lineEnd is -1), leaves the text as it is.
    const qsizetype at = started.isEmpty() ? -1 : helpText.indexOf(started);
    if (at >= 0 && at < lineEnd)
        helpText.replace(at, started.size(), program);
    return helpText;
}

// Required arguments must come before optional ones: parse() compares counts only and takes the
// name of a missing argument from its position.
Command::Command(const char* name, const char* summary, const QList<Argument>& arguments,
                 const QList<QCommandLineOption>& options)
    : name_(QString::fromLatin1(name))
    , summary_(QString::fromUtf8(summary))
{
    parser_.setApplicationDescription(summary_);
    for (const QCommandLineOption& option : options) {
        parser_.addOption(option);
        // Options with a value are remembered so that parse() can refuse a second one; a flag may
        // be repeated.
        if (!option.valueName().isEmpty())
            valueOptions_ << option;
    }
    parser_.addOption(helpOption());
    for (const Argument& argument : arguments) {
        const QString word = QString::fromLatin1(argument.name);
        parser_.addPositionalArgument(word, QString::fromUtf8(argument.description),
                                      argument.optional ? QLatin1Char('[') + word + QLatin1Char(']') : word);
        argumentNames_ << word;
        if (!argument.optional)
            ++required_;
    }
}

// Has to run before parse(), which walks valueOptions_. Options are matched by their names, as
// QCommandLineOption has no equality operator.
void Command::allowRepeats(const QCommandLineOption& option)
{
    valueOptions_.removeIf([&](const QCommandLineOption& o) { return o.names() == option.names(); });
}

QString Command::usage() const
{
    return withProgramName(parser_.helpText(), QStringLiteral("[--workspace DIR] ") + name_);
}

// Returns nullopt when the command may run, otherwise the exit code to end with. Help is looked at
// before the arguments are counted, so --help works without the required ones; an unknown option
// beside it is still an error.
std::optional<Exit> Command::parse(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString problem;
    // The parser takes the first word for the program's name.
    if (!parser_.parse(QStringList{name_} + args)) {
        problem = parser_.errorText();
    } else if (parser_.isSet(helpOption())) {
        out << usage();
        out.flush();
        return Exit::Done;
    } else {
        const QStringList given = parser_.positionalArguments();
        // With one required argument and none given, at(0) names the missing one; with one allowed
        // and two given, at(1) is the surplus word.
        if (given.size() < required_)
            problem = QStringLiteral("%1 is missing").arg(argumentNames_.at(given.size()));
        else if (given.size() > argumentNames_.size())
            problem = QStringLiteral("unexpected argument %1").arg(given.at(argumentNames_.size()));
        // An option written after "--" is read as an argument, as every word there is.
        if (given.size() > argumentNames_.size() && given.at(argumentNames_.size()).startsWith(QLatin1Char('-'))
            && args.contains(QStringLiteral("--")))
            problem += QStringLiteral(" (after --, every word is an argument: put the options before --)");
        // value() would return the last of several values and drop the others unnoticed, so a
        // repeat is refused.
        for (const QCommandLineOption& option : valueOptions_) {
            if (problem.isEmpty() && parser_.values(option).size() > 1)
                problem = QStringLiteral("--%1 is given more than once").arg(option.names().constLast());
        }
        // Runs last, so readArguments() can count on the required arguments being there.
        if (problem.isEmpty()) {
            if (const Result<> read = readArguments(); !read)
                problem = read.error();
        }
    }
    if (problem.isEmpty())
        return std::nullopt;
    err << "marvex-cli " << name_ << ": " << problem << '\n' << usage();
    err.flush();
    return Exit::FileOrUsage;
}

// CONFIG goes in front, so it is argument 0 and the command's own arguments start at 1.
ConfigurationCommand::ConfigurationCommand(const char* name, const char* summary, const QList<Argument>& arguments,
                                           const QList<QCommandLineOption>& options)
    : Command(name, summary,
              QList<Argument>{{"CONFIG", "the configuration: its folder name inside PROJECTS"}} + arguments, options)
{
}

namespace {

// "list: ...; import: ...": each action's word and summary.
QByteArray actionsText(std::span<const CommandFactory> actions)
{
    QStringList lines;
    for (const CommandFactory make : actions) {
        const std::unique_ptr<Command> action = make();
        lines << action->name().section(QLatin1Char(' '), 1) + QStringLiteral(": ") + action->summary();
    }
    return lines.join(QStringLiteral("; ")).toUtf8();
}

} // namespace

// The text of the actions lives to the end of the base's construction, which copies it.
CommandWithActions::CommandWithActions(const char* name, const char* summary, std::span<const CommandFactory> actions)
    : Command(name, summary, {{"ACTION", actionsText(actions).constData()}})
    , actions_(actions)
{
}

std::optional<Exit> CommandWithActions::parse(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty() || args.front().startsWith(QLatin1Char('-')))
        return Command::parse(args, out, err);
    for (const CommandFactory make : actions_) {
        std::unique_ptr<Command> action = make();
        if (action->name() == name() + QLatin1Char(' ') + args.front()) {
            action_ = std::move(action);
            return action_->parse(args.mid(1), out, err);
        }
    }
    err << "marvex-cli " << name() << ": unknown action " << args.front() << '\n' << usage();
    err.flush();
    return Exit::FileOrUsage;
}

Exit exitFor(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::InputRefused: return Exit::Refused;
    case ErrorKind::FileUnreadable:
    case ErrorKind::FileUnwritable:
    case ErrorKind::Usage: return Exit::FileOrUsage;
    }
    return Exit::FileOrUsage;
}

Exit refuse(Cli& cli, const Error& error)
{
    cli.err << error.text << Qt::endl;
    return exitFor(error.kind);
}

std::optional<ConfigurationLists> ConfigurationCommand::configurationLists(Cli& cli)
{
    Result<ConfigurationLists> lists = loadConfigurationLists(cli.ctx.configuration, cli.ctx.messages);
    if (!lists) {
        cli.err << lists.error() << Qt::endl;
        return std::nullopt;
    }
    for (const QString& note : lists->notes)
        cli.err << note << Qt::endl;
    return std::move(*lists);
}

std::optional<Exit> refuseExistingFile(Cli& cli, const QString& file, bool force)
{
    if (force || !QFileInfo::exists(file))
        return std::nullopt;
    cli.err << cli.ctx.msg(Msg::CliFileExists).arg(QDir::toNativeSeparators(file)) << Qt::endl;
    return Exit::Refused;
}

// The context gets the configuration only once it has opened, and runOn() finds it there. An
// override that checks something first, as UpdateCommand does, must end by calling this one. A
// failure to open exits as Refused.
Exit ConfigurationCommand::run(Cli& cli)
{
    Result<ActiveConfiguration> opened = openConfiguration(cli.ctx.workspace, configurationName(), cli.ctx.messages);
    if (!opened)
        return refuse(cli, Error{ErrorKind::InputRefused, opened.error()});
    cli.ctx.configuration = std::move(opened).value();
    return runOn(cli);
}

} // namespace marvex::cli
