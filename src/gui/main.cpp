// marvex: the configurator. Options: --workspace DIR (DIR plays the executable folder's
// role), --smoke (start as usual, exit with 0 as soon as the event loop runs, without
// writing the settings).
#include "core/shell/AppContext.h"
#include "foundation/ProductIdentity.h"
#include "gui/common/GuiPrompter.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marvex"));
    QApplication::setApplicationVersion(QString::fromUtf8(marvex::ProductIdentity::kVersion));
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configurator of the PROFIBUS slave / Modbus TCP master gateway"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption workspaceOption(QStringLiteral("workspace"),
                                             QStringLiteral("Use DIR in place of the executable's folder."),
                                             QStringLiteral("DIR"));
    const QCommandLineOption smokeOption(QStringLiteral("smoke"),
                                         QStringLiteral("Start, then exit at once without saving the settings."));
    parser.addOption(workspaceOption);
    parser.addOption(smokeOption);
    parser.process(app);

    const QString root = parser.isSet(workspaceOption) ? parser.value(workspaceOption)
                                                       : QApplication::applicationDirPath();
    marvex::AppContext context(root);
    marvex::GuiPrompter prompter;
    context.prompter = &prompter;

    marvex::TFMarvexeFirmWare mainWindow(context);
    const bool smoke = parser.isSet(smokeOption);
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
