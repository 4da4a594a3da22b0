// Execute in either update dialog when the updater program is not beside the executable: an
// error box names the program and the folder where it was looked for, nothing is started and
// the dialog stays as it was.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "core/access/RequestTableFile.h"
#include "UpdateFakes.h"
#include "WindowTestSupport.h"
#include "gui/update/UBootSer.h"
#include "gui/update/UBootTCP.h"

#include <QDir>
#include <functional>
#include <memory>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

TEST(MissingUpdater, ExecuteNamesTheProgramAndItsFolderAndStartsNothing)
{
    struct Case {
        const char* program;
        std::function<std::unique_ptr<UpdateDialog>(AppContext&, Prompter&, DeviceUpdateServices)> make;
        std::vector<const char*> toOptionsPage; // the buttons that lead to the options page
    };
    const Case cases[] = {
        {"Ser_30418_Update.exe",
         [](AppContext& c, Prompter& p, DeviceUpdateServices s) {
             return std::make_unique<TFBootSer>(c, p, nullptr, std::move(s));
         },
         {"Btn_Next"}},
        {"TCP_30418_Update.exe",
         [](AppContext& c, Prompter& p, DeviceUpdateServices s) {
             return std::make_unique<TFBootTCP>(c, p, nullptr, std::move(s));
         },
         {"Btn_Ping", "Btn_Next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        TempWorkspace ws;
        ws.makeConfiguration(QStringLiteral("plant"));
        // A configuration with an enabled request: the update asks nothing before it starts.
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        setValidRow(read, 1);
        ASSERT_TRUE(saveRequestTables(ws.ctx->configuration.sdoPath(), read, write));
        FakeServices fakes;
        const std::unique_ptr<UpdateDialog> dialog = c.make(*ws.ctx, ws.prompter, fakes.services());
        showAndWait(*dialog);
        for (const char* button : c.toOptionsPage)
            QTest::mouseClick(child<QPushButton>(*dialog, button), Qt::LeftButton);
        auto* execute = child<QPushButton>(*dialog, "Btn_Update");
        ASSERT_TRUE(execute->isVisible());

        QTest::mouseClick(execute, Qt::LeftButton);
        EXPECT_EQ(ws.prompter.errors(),
                  QStringList{QStringLiteral("The updater program %1 is not in the folder %2")
                                  .arg(QLatin1String(c.program), QDir::toNativeSeparators(ws.path()))});
        EXPECT_TRUE(fakes.launcher->started.empty());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(execute->isVisible() && execute->isEnabled());
        EXPECT_FALSE(child<QWidget>(*dialog, "P_Busy")->isVisible());

        // With the program in its place the same click starts it, without a box.
        ws.prompter.clear();
        writeFile(ws.path(QString::fromLatin1(c.program)), "fake updater");
        QTest::mouseClick(execute, Qt::LeftButton);
        EXPECT_TRUE(ws.prompter.boxes.empty());
        ASSERT_EQ(fakes.launcher->started.size(), 1u);
        EXPECT_EQ(fakes.launcher->started[0].program,
                  QDir::toNativeSeparators(ws.path(QString::fromLatin1(c.program))).toStdString());
    }
}
