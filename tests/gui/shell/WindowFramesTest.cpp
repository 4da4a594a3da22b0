// The border and the title-bar buttons of every window: none has a minimise or a maximise
// button (a minimised modal dialog would leave the main window blocked with nothing on
// screen), and the window system is told to add none of its own; a dialog that a window
// manager minimises all the same comes back.
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/common/GuiIcons.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QDialog>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

TEST(WindowFrames, EveryWindowHasTheBorderAndButtonsOfItsDesign)
{
    struct Case {
        const char* window;
        Qt::WindowType kind;
        bool systemMenu; // else the close box only
        bool fixed;      // else sizeable
    };
    const Case cases[] = {
        {"TFMarvexeFirmWare", Qt::Window, true, true},
        {"TFNew_Project", Qt::Dialog, true, true},
        {"TFOpenConf", Qt::Dialog, true, false},
        {"TFParGen", Qt::Dialog, true, true},
        {"TFModbus_TCP_Master_Set_Access", Qt::Dialog, true, false},
        {"TFSoftOptions", Qt::Dialog, true, true},
        {"TFAbout", Qt::Dialog, true, true},
        {"TFBootSer", Qt::Dialog, false, true},
        {"TFBootTCP", Qt::Dialog, false, true},
    };
    TempWorkspace ws;
    TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
    main.setSaveOnClose(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = main.objectName() == QLatin1String(c.window)
                              ? static_cast<QWidget*>(&main)
                              : main.findChild<QDialog*>(QString::fromLatin1(c.window));
        ASSERT_NE(window, nullptr);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(window->windowType(), c.kind);
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
#ifdef Q_OS_WIN
        // Elsewhere Qt gives every window with a close box the system menu as well.
        EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.systemMenu);
#endif
        EXPECT_EQ(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint), c.fixed);
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.fixed)
            << window->minimumSize().width() << "x" << window->minimumSize().height();
    }
}

TEST(WindowFrames, AModalDialogMinimisedByTheWindowSystemComesBackAtOnce)
{
    TempWorkspace ws;
    TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
    main.setSaveOnClose(false);
    showAndWait(main);
    bool cameBack = false;
    const ModalWatch watch = whenModalReady<QDialog>(QStringLiteral("TFAbout"), [&](QDialog& about) {
        about.setWindowState(Qt::WindowMinimized); // what a window manager's minimise does
        cameBack = QTest::qWaitFor([&] { return !about.isMinimized(); }, 2000) && about.isVisible();
        about.reject();
    });
    QTest::mouseClick(child<QToolButton>(main, "Btn_Info"), Qt::LeftButton);
    EXPECT_TRUE(cameBack);
}

// The program's icon, which main() gives every window and the desktop entry names: every size
// the packaging ships, from the program's own resources.
TEST(WindowFrames, TheProgramIconHoldsEverySizeOfTheDesktopEntry)
{
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
}
