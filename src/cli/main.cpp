#include "core/shell/Startup.h"
#include "cli/Cli.h"
#include "foundation/ProductIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace marvex::cli {

namespace {

// The global options, then the command: its arguments are read before the workspace is
// started up, so that help and usage errors touch no file.
Exit runProgram(QTextStream& out, QTextStream& err)
{
    GlobalOptions global;
    if (const Result<> parsed = global.parse(QCoreApplication::arguments()); !parsed) {
        err << "marvex-cli: " << parsed.error() << '\n' << overview();
        return Exit::FileOrUsage;
    }
    // Refusals that come before the workspace (and so its language) are in English.
    MessageTable builtin;
    builtin.Load_Default_Messages();
    const Result<WorkspaceChoice> chosen =
        chooseWorkspace(global.workspace(), QCoreApplication::applicationDirPath(), userDataFolder(), builtin);
    if (!chosen) {
        err << "marvex-cli: " << chosen.error() << '\n' << overview();
        return Exit::FileOrUsage;
    }
    if (global.helpAsked()) {
        out << overview();
        return Exit::Done;
    }
    if (global.versionAsked()) {
        out << "marvex-cli " << ProductIdentity::kVersion << '\n'
            << builtin.msg(Msg::WorkspaceInUse).arg(QDir::toNativeSeparators(chosen->root)) << Qt::endl;
        return Exit::Done;
    }
    QStringList words = global.command();
    if (words.isEmpty()) {
        err << overview();
        return Exit::FileOrUsage;
    }
    const QString word = words.takeFirst();
    const std::unique_ptr<Command> command = findCommand(word);
    if (!command) {
        err << "marvex-cli: unknown command " << word << '\n' << overview();
        return Exit::FileOrUsage;
    }
    if (const std::optional<Exit> ended = command->parse(words, out, err))
        return *ended;

    AppContext context(chosen->root);
    context.shippedLanguages = chosen->shippedLanguages;
    if (command->usesWorkspace()) {
        // A command that only reads writes nothing into the workspace (it may run in a folder
        // that takes no file); an unreadable Marvex.xml is reported and left as it is.
        const WorkspaceAccess access = command->writesWorkspace() ? WorkspaceAccess::Write : WorkspaceAccess::Read;
        const Result<StartupReport> started = openWorkspace(context, access, UnreadableSettings::LeaveAlone, builtin);
        if (!started) {
            err << started.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        for (const QString& problem : started->languageProblems)
            err << problem << Qt::endl;
        if (!started->settingsProblem.isEmpty())
            err << started->settingsProblem << Qt::endl;
    }
    Cli cli{context, out, err};
    return command->run(cli);
}

// Whether the command given lays out a document (report), which takes fonts and so a
// QGuiApplication; every other command runs on a QCoreApplication and loads no Qt Gui.
bool laysOutDocument(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    GlobalOptions global;
    return global.parse(arguments) && !global.helpAsked() && global.command().value(0) == QLatin1String("report");
}

} // namespace

} // namespace marvex::cli

// The only exception that can reach here is a programming error (the value of a failed
// outcome taken, which std::get throws for); ending the program then is right.
int main(int argc, char* argv[]) // NOLINT(bugprone-exception-escape)
{
#ifdef Q_OS_WIN
    // The bytes written are the bytes meant, as on Linux: a language template keeps its CR LF
    // and the lines end with LF, as scripts that read them expect, instead of the C runtime's
    // text mode turning every LF into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::unique_ptr<QCoreApplication> app;
    if (marvex::cli::laysOutDocument(argc, argv)) {
#ifndef Q_OS_WIN
        // No window ever opens: the platform that needs no display, unless one is chosen. (On
        // Windows the system's platform needs none, and has the system's fonts.)
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        // What Qt notes of that platform (no runtime folder of a display session) is not the
        // user's: the command's own refusals go to stderr as every command's do.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                fprintf(stderr, "%s\n", qPrintable(text));
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    return static_cast<int>(marvex::cli::runProgram(out, err));
}
