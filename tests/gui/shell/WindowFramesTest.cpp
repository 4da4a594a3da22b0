// The border and the title-bar buttons of every window: none has a minimise or a maximise
// button (a minimised modal dialog would leave the main window blocked with nothing on
// screen), and the window system is told to add none of its own.
#include "TestSupport.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QDialog>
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
    TFMarvexeFirmWare main(*ws.ctx);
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
