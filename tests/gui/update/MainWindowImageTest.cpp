// The main window's Update Device step: the image is built and written before the update
// dialog opens; a build or write failure is shown and nothing is written.
#include "ImageTestSupport.h"
#include "core/shell/Configurations.h"
#include "ModalWatch.h"
#include "WindowTestSupport.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

using Layout = DeviceImage::Layout;

struct UpdateDeviceWindow : ::testing::Test {
    UpdateDeviceWindow()
        : window(*config.ws.ctx, config.ws.prompter)
    {
        window.setSaveOnClose(false);
        // The configuration of the test is the open one.
        config.ws.ctx->configuration =
            openConfiguration(config.ws.ctx->workspace, QStringLiteral("plant"), config.ws.ctx->messages).value();
    }
    ImageConfiguration config;
    TFMarvexeFirmWare window;
};

TEST_F(UpdateDeviceWindow, BuildsAndWritesTheImage)
{
    config.copyFixtureInputs(QStringLiteral("current_requests"));
    // The update dialog that follows the written image is closed at once.
    const ModalWatch updateDialog = whenModalReady<QDialog>({}, [](QDialog& dialog) { dialog.reject(); });
    child<QPushButton>(window, "Btn_CreateBin")->click();
    EXPECT_TRUE(config.ws.prompter.boxes.empty()) << config.ws.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(readFile(config.bankPath()), fixture("core/image/fixtures/current_requests/bank.bin"));
}

TEST_F(UpdateDeviceWindow, ABuildErrorIsShownAndNothingIsWritten)
{
    config.putParGen(parGenXml());
    config.putSdo(sdoXml({}, {writeRow(), writeRow().drop("Address_Profi")}));
    writeFile(config.bankPath(), "previous image");
    child<QPushButton>(window, "Btn_CreateBin")->click();
    ASSERT_EQ(config.ws.prompter.errors().size(), 1);
    EXPECT_EQ(config.ws.prompter.errors().first(),
              config.ws.ctx->msg(Msg::SdoRowAttributeMissing).arg("2", "ProfiBUS_OUT", "Address_Profi"));
    EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
}

TEST_F(UpdateDeviceWindow, AWriteFailureIsShownWithTheFile)
{
    config.putParGen(parGenXml());
    QDir(config.folder + "/bin").removeRecursively();
    child<QPushButton>(window, "Btn_CreateBin")->click();
    ASSERT_EQ(config.ws.prompter.errors().size(), 1);
    EXPECT_TRUE(config.ws.prompter.errors().first().contains("bank.bin"))
        << config.ws.prompter.errors().first().toStdString();
}

} // namespace
} // namespace marvex::test
