/*
 * Takes the program from its command line to the running event loop. The constructor sets the
 * application-wide name, version, icon and font; run() then parses the options, chooses a
 * workspace, has startProgram open it and create the main window, and shows that window. A failure
 * on that way ends in exit code 2, while lesser start-up problems travel as text beside the window
 * and do not stop the start.
 */
#include "app/MarvexApplication.h"

#include "core/shell/AppContext.h"
#include "core/shell/Startup.h"
#include "foundation/ProductIdentity.h"
#include "gui/common/GuiIcons.h"
#include "gui/common/GuiPrompter.h"
#include "gui/common/QtTranslations.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace marvex {

Result<StartedProgram> startProgram(AppContext& context, Prompter& prompter, const MessageTable& builtin)
{
    const Result<StartupReport> started =
        openWorkspace(context, WorkspaceAccess::Write, UnreadableSettings::KeepAside, builtin);
    if (!started)
        return fail(started.error());
    // One paragraph per problem: two language problems and a settings problem give three, parted
    // by blank lines. With no problems the join gives an empty string, which run() takes as
    // nothing to tell.
    QStringList problems = started->languageProblems;
    if (!started->settingsProblem.isEmpty())
        problems << started->settingsProblem;
    // The buttons of the message boxes speak the language of the settings from the first box on.
    useQtTranslations(context.messages.language());
    return StartedProgram{std::make_unique<TFMarvexeFirmWare>(context, prompter),
                          problems.join(QStringLiteral("\n\n"))};
}

MarvexApplication::MarvexApplication(QApplication& app)
    : app_(app)
{
    QApplication::setApplicationName(QStringLiteral("marvex"));
    // The program's own icon on every window, and the desktop entry that docks and task bars
    // tie its windows to.
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("example.korvane.marvex"));
    QApplication::setApplicationVersion(QString::fromUtf8(ProductIdentity::kVersion));
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
}

int MarvexApplication::run()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configurator of the PROFIBUS slave / Modbus TCP master gateway"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption workspaceOption(
        QStringLiteral("workspace"),
        QStringLiteral("Use DIR as the workspace (by default the executable's folder, or for an "
                       "installed copy the user's data folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption smokeOption(QStringLiteral("smoke"),
                                         QStringLiteral("Start, then exit at once without saving the settings."));
    parser.addOption(workspaceOption);
    parser.addOption(smokeOption);
    // Ends the process itself for --help, --version or an unknown option, so nothing below runs
    // then and no workspace is touched.
    parser.process(app_);
    const bool smoke = parser.isSet(smokeOption);
    GuiPrompter prompter;

    // A workspace that cannot be used ends the program before any window opens: told on
    // stderr and in an error box, in English, since the language is kept in the workspace.
    MessageTable builtin;
    builtin.Load_Default_Messages();
    // A smoke run gets no box, which would wait for somebody to close it; stderr and the exit code
    // still tell the failure.
    const auto refuse = [&](const QString& text) {
        std::fprintf(stderr, "marvex: %s\n", qPrintable(text));
        if (!smoke)
            prompter.error(nullptr, text);
        return 2;
    };
    // Keeps an option not given (nullopt) apart from one given with an empty name (an empty
    // string).
    const std::optional<QString> named =
        parser.isSet(workspaceOption) ? std::optional(parser.value(workspaceOption)) : std::nullopt;
    const Result<WorkspaceChoice> chosen =
        chooseWorkspace(named, QApplication::applicationDirPath(), userDataFolder(), builtin);
    if (!chosen)
        return refuse(chosen.error());
    // Declared before started, so that the window, created with this context and the prompter, is
    // destroyed before both.
    AppContext context(chosen->root);
    context.shippedLanguages = chosen->shippedLanguages;
    Result<StartedProgram> started = startProgram(context, prompter, builtin);
    if (!started)
        return refuse(started.error());
    TFMarvexeFirmWare& mainWindow = *started->mainWindow;
    const QString& problem = started->problem;
    if (smoke) {
        mainWindow.setSaveOnClose(false);
        if (!problem.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(problem));
        // Queued because an exit asked for before exec() runs would have no effect.
        QTimer::singleShot(0, &app_, [] { QCoreApplication::exit(0); });
    } else if (!problem.isEmpty()) {
        // The captured references stay valid, since these locals live until exec() returns.
        QTimer::singleShot(0, &mainWindow, [&] { prompter.error(&mainWindow, problem); });
    }
    mainWindow.show();
    return QApplication::exec();
}

} // namespace marvex
