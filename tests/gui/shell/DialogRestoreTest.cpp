// A dialog restored by the window system after being minimised receives a spontaneous show
// event. It must keep what the user typed: only a showing that the program starts fills it
// from the files again.
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "gui/options/USoftOptions.h"
#include "gui/params/UParGen.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QShowEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

using namespace marvex;
using marvex::test::child;

namespace {

// What the window system sends when it shows a minimised window again.
void restoreFromTaskBar(QWidget& window)
{
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    // notify() keeps the spontaneous mark, which sendEvent() would clear.
    QCoreApplication::instance()->notify(&window, &show);
}

} // namespace

TEST(DialogRestore, SetCommunicationKeepsTheEditsAndCancelStillAsks)
{
    test::TempWorkspace ws;
    ws.makeConfiguration("Conf");
    TFParGen dialog(*ws.ctx, ws.prompter);
    dialog.show();
    auto* port = child<QLineEdit>(dialog, "E_Modbus_TCP_Master_Port");
    port->selectAll();
    QTest::keyClicks(port, "1502");
    ASSERT_EQ(port->text(), "1502");

    restoreFromTaskBar(dialog);
    EXPECT_EQ(port->text(), "1502");

    ws.prompter.defaultAnswer = false;
    QTest::mouseClick(child<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton);
    EXPECT_EQ(ws.prompter.questions(), QStringList{ws.ctx->msg(Msg::ExitWithoutSaving)});
    EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open with the edits";

    // A new showing by the program reads the file again.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(port->text(), "502");
}

TEST(DialogRestore, SoftwareOptionsKeepTheTicksMadeBeforeTheRestore)
{
    test::TempWorkspace ws;
    TFMarvexeFirmWare main(*ws.ctx, ws.prompter);
    main.setSaveOnClose(false);
    TFSoftOptions& dialog = *child<TFSoftOptions>(main, "TFSoftOptions");
    dialog.show();
    auto* jump = child<QCheckBox>(dialog, "CB_Soft_Set_Jump_Table");
    ASSERT_FALSE(jump->isChecked());
    jump->setChecked(true);

    restoreFromTaskBar(dialog);
    EXPECT_TRUE(jump->isChecked());

    dialog.hide();
    dialog.show();
    EXPECT_FALSE(jump->isChecked()) << "a new showing starts from the stored settings";
}
