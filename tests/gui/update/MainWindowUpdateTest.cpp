// Update Device in the main window: the image is written, then the update dialog that
// matches it opens.
#include "ModalWatch.h"
#include "TestSupport.h"
#include "gui/shell/UMarvexeFirmWare.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Clicks Update Device and returns the objectName of the modal dialog that opened (closed
// at once), empty when none did.
QString dialogOpenedByUpdateDevice(TFMarvexeFirmWare& window)
{
    QString opened;
    const ModalWatch watch = whenModalReady<QDialog>({}, [&](QDialog& modal) {
        opened = modal.objectName();
        modal.reject();
    });
    window.findChild<QPushButton*>(QStringLiteral("Btn_CreateBin"))->click();
    return opened;
}

} // namespace

TEST(MainWindowUpdate, TheDialogMatchesTheImageJustBuilt)
{
    struct Case {
        const char* deviceType; // nullptr: the element is left out
        const char* dialog;
    };
    const Case cases[] = {
        {"1", "TFBootTCP"},
        {"0", "TFBootSer"},
        {"2", "TFBootSer"},
        {"abc", "TFBootSer"},
        {"", "TFBootSer"},
        {nullptr, "TFBootSer"},
        // Device_Type is read as an integer by every part: these build the current image, and
        // the Ethernet update follows.
        {" 1", "TFBootTCP"},
        {"01", "TFBootTCP"},
        {"+1", "TFBootTCP"},
        {"1 ", "TFBootSer"},
    };
    TempWorkspace ws;
    TFMarvexeFirmWare window(*ws.ctx, ws.prompter);
    window.setSaveOnClose(false);
    const QString folder = ws.makeConfiguration(QStringLiteral("plant"));
    window.Active_Configuration_Changed();
    const QByteArray parGen = fixture(QStringLiteral("core/update/fixtures/current/ParGen.xml"));
    writeFile(folder + QStringLiteral("/sdo.xml"), fixture(QStringLiteral("core/update/fixtures/current/sdo.xml")));
    for (const Case& c : cases) {
        QByteArray xml = parGen;
        xml.replace("<Device_Type>1</Device_Type>",
                    c.deviceType ? "<Device_Type>" + QByteArray(c.deviceType) + "</Device_Type>" : QByteArray());
        writeFile(folder + QStringLiteral("/ParGen.xml"), xml);
        QFile::remove(folder + QStringLiteral("/bin/bank.bin"));
        ws.prompter.clear();

        EXPECT_EQ(dialogOpenedByUpdateDevice(window), QString::fromLatin1(c.dialog))
            << (c.deviceType ? c.deviceType : "none");
        EXPECT_TRUE(ws.prompter.errors().isEmpty()) << ws.prompter.errors().join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/bin/bank.bin")));
    }
}

TEST(MainWindowUpdate, ALanguageChangeReachesTheUpdateDialogs)
{
    TempWorkspace ws;
    TFMarvexeFirmWare window(*ws.ctx, ws.prompter);
    window.setSaveOnClose(false);
    ws.ctx->messages.replace(57, QStringLiteral("Ethernet-Aktualisierung"));
    ws.ctx->messages.replace(73, QStringLiteral("Serielle Aktualisierung"));
    window.Change_Language();
    EXPECT_EQ(window.findChild<QDialog*>(QStringLiteral("TFBootTCP"))->windowTitle(),
              QStringLiteral("Ethernet-Aktualisierung"));
    EXPECT_EQ(window.findChild<QDialog*>(QStringLiteral("TFBootSer"))->windowTitle(),
              QStringLiteral("Serielle Aktualisierung"));
}
