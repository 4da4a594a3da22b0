// marvex: the configurator. Options: --workspace DIR (DIR takes the workspace's role, see
// chooseWorkspace; an empty name or a folder that cannot be used ends the program with 2), --smoke
// (start as usual, exit with 0 as soon as the event loop runs, without writing the settings).
#include "core/shell/AppContext.h"
#include "core/shell/Startup.h"
#include "foundation/ProductIdentity.h"
#include "gui/common/GuiIcons.h"
#include "gui/common/GuiPrompter.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <optional>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marvex"));
    // The program's own icon on every window, and the desktop entry that docks and task bars
    // tie its windows to.
    QApplication::setWindowIcon(marvex::programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("example.korvane.marvex"));
    QApplication::setApplicationVersion(QString::fromUtf8(marvex::ProductIdentity::kVersion));
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configurator of the PROFIBUS slave / Modbus TCP master gateway"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption workspaceOption(QStringLiteral("workspace"),
                                             QStringLiteral("Use DIR as the workspace (by default the executable's folder, or for an "
                                                            "installed copy the user's data folder)."),
                                             QStringLiteral("DIR"));
    const QCommandLineOption smokeOption(QStringLiteral("smoke"),
                                         QStringLiteral("Start, then exit at once without saving the settings."));
    parser.addOption(workspaceOption);
    parser.addOption(smokeOption);
    parser.process(app);
    const bool smoke = parser.isSet(smokeOption);
    marvex::GuiPrompter prompter;

    // A workspace that cannot be used ends the program before any window opens: told on
    // stderr and in an error box, in English, since the language is kept in the workspace.
    marvex::MessageTable builtin;
    builtin.Load_Default_Messages();
    const auto refuse = [&](const QString& text) {
        std::fprintf(stderr, "marvex: %s\n", qPrintable(text));
        if (!smoke)
            prompter.error(nullptr, text);
        return 2;
    };
    const std::optional<QString> named =
        parser.isSet(workspaceOption) ? std::optional(parser.value(workspaceOption)) : std::nullopt;
    const marvex::Result<marvex::WorkspaceChoice> chosen =
        marvex::chooseWorkspace(named, QApplication::applicationDirPath(), marvex::userDataFolder(), builtin);
    if (!chosen)
        return refuse(chosen.error());
    marvex::AppContext context(chosen->root);
    context.shippedLanguages = chosen->shippedLanguages;
    if (const marvex::Result<> usable =
            marvex::prepareWorkspace(context.workspace, marvex::WorkspaceAccess::Write, builtin);
        !usable)
        return refuse(usable.error());
    context.prompter = &prompter;

    marvex::TFMarvexeFirmWare mainWindow(context);
    if (smoke) {
        mainWindow.setSaveOnClose(false);
        if (!mainWindow.startupProblem().isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(mainWindow.startupProblem()));
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    } else if (!mainWindow.startupProblem().isEmpty()) {
        QTimer::singleShot(0, &mainWindow, [&] { prompter.error(&mainWindow, mainWindow.startupProblem()); });
    }
    mainWindow.show();
    return app.exec();
}
