// The software options dialog, the language switch across the windows, the version check of
// the main window and the About box, driven offscreen.
#include "ModalWatch.h"
#include "TestSupport.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/shell/UNew_Project.h"
#include "core/options/HttpGetter.h"
#include "gui/options/UAbout.h"
#include "gui/options/USoftOptions.h"
#include "gui/params/UParGen.h"
#include "core/options/VendorLinks.h"
#include "core/options/VersionCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Answers the version query from a script and counts the queries.
struct ScriptedGetter : HttpGetter {
    Result<QByteArray> get(const QUrl& url, const HttpHeaders&) override
    {
        ++calls;
        lastUrl = url;
        if (!answer)
            return fail(QStringLiteral("%1: no answer").arg(url.toString()));
        return *answer;
    }
    std::optional<QByteArray> answer; // nullopt: the query fails
    int calls = 0;
    QUrl lastUrl;
};

struct OptionsFixture : ::testing::Test {
    QString languageFile(const QString& name) const { return QDir(ws.ctx->workspace.language()).filePath(name); }
    void addLanguage(const QString& name, const QByteArray& text = "STR001 = x\r\n")
    {
        writeFile(languageFile(name + QStringLiteral(".lng")), text);
    }
    void addFlag(const QString& fileName, Qt::GlobalColor colour)
    {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(languageFile(fileName), "BMP"));
    }
    TFMarvexeFirmWare& mainWindow()
    {
        if (!main_) {
            main_ = std::make_unique<TFMarvexeFirmWare>(*ws.ctx);
            main_->setSaveOnClose(false);
            auto http = std::make_unique<ScriptedGetter>();
            getter = http.get();
            main_->setHttpGetter(std::move(http));
        }
        return *main_;
    }
    TFSoftOptions& options() { return *mainWindow().FSoftOptions; }

    TempWorkspace ws;
    ScriptedGetter* getter = nullptr;
    std::unique_ptr<TFMarvexeFirmWare> main_;
};

bool shown(const QWidget* w) { return !w->isHidden(); }

TEST_F(OptionsFixture, LanguagePagesShowSixLanguagesEach)
{
    for (int i = 1; i <= 7; ++i)
        addLanguage(QStringLiteral("Lang%1").arg(i));
    TFSoftOptions& dlg = options();
    dlg.show();

    EXPECT_EQ(dlg.PC_Options->currentWidget(), dlg.TS_Language);
    EXPECT_EQ(dlg.L_Page_Lang->text(), "Page 1 / 2");
    EXPECT_EQ(dlg.L_Sel_Lang->text(), "Selected Language : English");
    EXPECT_FALSE(shown(dlg.Btn_Prev));
    EXPECT_TRUE(shown(dlg.Btn_Next));
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(shown(dlg.L_L[k]));
        EXPECT_EQ(dlg.L_L[k]->text(), QStringLiteral("Lang%1").arg(k));
    }

    QTest::mouseClick(dlg.Btn_Next, Qt::LeftButton);
    EXPECT_EQ(dlg.Show_Page, 2);
    EXPECT_EQ(dlg.L_Page_Lang->text(), "Page 2 / 2");
    EXPECT_TRUE(shown(dlg.Btn_Prev));
    EXPECT_FALSE(shown(dlg.Btn_Next));
    EXPECT_TRUE(shown(dlg.L_L[1]));
    EXPECT_EQ(dlg.L_L[1]->text(), "Lang7");
    for (int k = 2; k <= 6; ++k) {
        EXPECT_FALSE(shown(dlg.L_L[k]));
        EXPECT_FALSE(shown(dlg.I_L[k]));
    }

    QTest::mouseClick(dlg.Btn_Prev, Qt::LeftButton);
    EXPECT_EQ(dlg.L_Page_Lang->text(), "Page 1 / 2");
    EXPECT_EQ(dlg.L_L[6]->text(), "Lang6");
    dlg.reject();
}

TEST_F(OptionsFixture, ExactlySixLanguagesNeedNoPageButtons)
{
    for (int i = 1; i <= 6; ++i)
        addLanguage(QStringLiteral("Lang%1").arg(i));
    TFSoftOptions& dlg = options();
    dlg.show();
    EXPECT_EQ(dlg.L_Page_Lang->text(), "Page 1 / 1");
    EXPECT_FALSE(shown(dlg.Btn_Prev));
    EXPECT_FALSE(shown(dlg.Btn_Next));
    EXPECT_TRUE(shown(dlg.L_L[6]));
    dlg.reject();
}

TEST_F(OptionsFixture, NoLanguageFileShowsNoSlotAndAnIdleNext)
{
    TFSoftOptions& dlg = options();
    dlg.show();
    EXPECT_EQ(dlg.L_Page_Lang->text(), "Page 1 / 0");
    EXPECT_TRUE(shown(dlg.Btn_Next));
    EXPECT_FALSE(shown(dlg.Btn_Prev));
    for (int k = 1; k <= 6; ++k)
        EXPECT_FALSE(shown(dlg.L_L[k]) || shown(dlg.I_L[k]));
    QTest::mouseClick(dlg.Btn_Next, Qt::LeftButton);
    EXPECT_EQ(dlg.Show_Page, 1);
    EXPECT_EQ(dlg.L_Page_Lang->text(), "Page 1 / 0");
    dlg.reject();
}

TEST_F(OptionsFixture, FlagsFallBackToTheDefaultFlagThenToNone)
{
    addLanguage(QStringLiteral("Alpha"));
    addLanguage(QStringLiteral("Beta"));
    addFlag(QStringLiteral("Alpha.bmp"), Qt::red);
    addFlag(QStringLiteral("DefaultFlag.bmp"), Qt::blue);
    TFSoftOptions& dlg = options();
    dlg.show();
    ASSERT_TRUE(shown(dlg.I_L[1]) && shown(dlg.I_L[2]));
    EXPECT_EQ(dlg.I_L[1]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(dlg.I_L[2]->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    dlg.reject();

    QFile::remove(languageFile(QStringLiteral("DefaultFlag.bmp")));
    dlg.show();
    EXPECT_TRUE(shown(dlg.I_L[1]));
    EXPECT_FALSE(shown(dlg.I_L[2]));
    EXPECT_TRUE(shown(dlg.L_L[2]));
    dlg.reject();
}

TEST_F(OptionsFixture, SwitchThenCancelKeepsTheTextsForTheRunOnly)
{
    addLanguage(QStringLiteral("Alpha"), QByteArray("STR005 = Passo 5\r\nSTR042 = \xB6Lingua : \xB6\r\n"
                                                    "STR043 = \xB6Pagina \xB6\r\nSTR015 = Nuova\r\n"
                                                    "STR025 = Nuova configurazione\r\nSTR051 = Annulla\r\n"
                                                    "STR368 = Informazioni...\r\nSTR373 = Impostazioni\r\n"
                                                    "STR374 = Invio passa al campo successivo\r\n"
                                                    "STR380 = Automatico\r\n"));
    ws.ctx->settings.language = QStringLiteral("English");
    ASSERT_TRUE(ws.ctx->settings.save(ws.ctx->workspace.settingsFile()));
    const QByteArray settingsBefore = readFile(ws.ctx->workspace.settingsFile());
    TFMarvexeFirmWare& main = mainWindow();

    const ModalWatch watch = whenModalReady<TFSoftOptions>({}, [&](TFSoftOptions&) {
        TFSoftOptions& dlg = options();
        QTest::mouseClick(dlg.L_L[1], Qt::LeftButton);
        EXPECT_EQ(dlg.Language_In_Use, "Alpha");
        EXPECT_EQ(dlg.L_Sel_Lang->text(), "Lingua : Alpha");
        EXPECT_EQ(dlg.L_Page_Lang->text(), "Pagina 1 / 1");
        EXPECT_EQ(dlg.Btn_Cancel->text(), "Annulla");
        QTest::mouseClick(dlg.Btn_Cancel, Qt::LeftButton);
    });
    main.Btn_Click(main.Btn_Opz);

    EXPECT_EQ(ws.prompter.questions(), QStringList{"Do you want to change the Language from English to Alpha?"});
    EXPECT_EQ(main.L_Step[5]->text(), "Passo 5");
    EXPECT_EQ(main.Btn_New->text(), "Nuova");
    EXPECT_EQ(main.FNew_Project->windowTitle(), "Nuova configurazione");
    // The texts added after the first 368 follow the switch too.
    EXPECT_EQ(main.FAbout->windowTitle(), "Informazioni...");
    EXPECT_EQ(main.FAbout->Label3->text(), "Version :");
    TFSoftOptions& dlg = options();
    EXPECT_EQ(dlg.PC_Options->tabText(dlg.PC_Options->indexOf(dlg.TS_Soft_Settings)), "Impostazioni");
    EXPECT_EQ(dlg.CB_Soft_Set_Jump_Table->text(), "Invio passa al campo successivo");
    EXPECT_EQ(dlg.CB_DoubleClick_Auto_Size->text(), "Enable Auto Size of Table Columns by Double Click");
    EXPECT_EQ(main.FParGen->CB_Baud_PROFI_Slave->itemText(0), "Automatico");
    EXPECT_EQ(ws.ctx->settings.language, "English");
    EXPECT_EQ(readFile(ws.ctx->workspace.settingsFile()), settingsBefore);
}

TEST_F(OptionsFixture, NoAnswerChangesNothing)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\n");
    addFlag(QStringLiteral("Alpha.bmp"), Qt::red);
    TFSoftOptions& dlg = options();
    dlg.show();
    ws.prompter.answers = {false};
    QTest::mouseClick(dlg.I_L[1], Qt::LeftButton); // the flag answers like the name
    EXPECT_EQ(ws.prompter.questions().size(), 1);
    EXPECT_EQ(dlg.Language_In_Use, "English");
    EXPECT_EQ(mainWindow().L_Step[5]->text(), "Step 5");
    dlg.reject();
}

TEST_F(OptionsFixture, ASwitchStartsFromTheEnglishTexts)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\nSTR001 = Passo 1\r\n");
    addLanguage(QStringLiteral("Beta"), "STR001 = Schritt 1\r\n");
    TFMarvexeFirmWare& main = mainWindow();
    TFSoftOptions& dlg = options();
    dlg.show();
    QTest::mouseClick(dlg.L_L[1], Qt::LeftButton);
    EXPECT_EQ(main.L_Step[5]->text(), "Passo 5");
    QTest::mouseClick(dlg.L_L[2], Qt::LeftButton);
    EXPECT_EQ(main.L_Step[1]->text(), "Schritt 1");
    EXPECT_EQ(main.L_Step[5]->text(), "Step 5");
    EXPECT_EQ(ws.prompter.questions().last(), "Do you want to change the Language from Alpha to Beta?");

    // The language already in use still asks and reloads.
    QTest::mouseClick(dlg.L_L[2], Qt::LeftButton);
    EXPECT_EQ(ws.prompter.questions().last(), "Do you want to change the Language from Beta to Beta?");
    dlg.reject();
}

TEST_F(OptionsFixture, AVanishedLanguageGivesEnglishTextsButStaysChosen)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\n");
    TFSoftOptions& dlg = options();
    dlg.show();
    QFile::remove(languageFile(QStringLiteral("Alpha.lng")));
    QTest::mouseClick(dlg.L_L[1], Qt::LeftButton);
    EXPECT_EQ(mainWindow().L_Step[5]->text(), "Step 5");
    EXPECT_EQ(dlg.Language_In_Use, "Alpha");
    EXPECT_EQ(ws.ctx->settings.language, "English");
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
    dlg.reject();
}

TEST_F(OptionsFixture, UpdateCheckBoxFollowsTheInternetBox)
{
    TFSoftOptions& dlg = options();
    dlg.show();
    const struct {
        bool internet, update;
        bool updateEnabled, checkEnabled;
    } cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const auto& c : cases) {
        dlg.CB_Update->setChecked(c.update);
        dlg.CB_En_Con->setChecked(c.internet);
        SCOPED_TRACE(testing::Message() << "internet " << c.internet << ", update " << c.update);
        EXPECT_EQ(dlg.CB_Update->isEnabled(), c.updateEnabled);
        EXPECT_EQ(dlg.Btn_Check_Update->isEnabled(), c.checkEnabled);
        EXPECT_EQ(dlg.CB_Update->isChecked(), c.update) << "disabling keeps the mark";
    }
    dlg.reject();
}

TEST_F(OptionsFixture, OkStoresTheFlagsSavesThemAndAppliesTheTimerRule)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\n");
    TFMarvexeFirmWare& main = mainWindow();
    const struct {
        bool internet, update, jump, autoSize;
        bool chooseAlpha;
        bool timer;
    } cases[] = {
        {true, true, true, false, true, true},
        {false, true, false, true, false, false}, // update stays marked, though disabled
        {true, false, true, true, false, false},
        {true, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.internet << c.update << c.jump << c.autoSize);
        const ModalWatch watch = whenModalReady<TFSoftOptions>({}, [&](TFSoftOptions&) {
            TFSoftOptions& dlg = options();
            if (c.chooseAlpha)
                QTest::mouseClick(dlg.L_L[1], Qt::LeftButton);
            dlg.PC_Options->setCurrentWidget(dlg.TS_Con_Options);
            dlg.CB_En_Con->setChecked(true);
            dlg.CB_Update->setChecked(c.update);
            dlg.CB_En_Con->setChecked(c.internet);
            dlg.CB_Soft_Set_Jump_Table->setChecked(c.jump);
            dlg.CB_DoubleClick_Auto_Size->setChecked(c.autoSize);
            QTest::mouseClick(dlg.Btn_OK, Qt::LeftButton);
        });
        main.Btn_Click(main.Btn_Opz);

        ProgramSettings saved;
        ASSERT_TRUE(saved.load(ws.ctx->workspace.settingsFile()).ok());
        EXPECT_EQ(saved.language, "Alpha");
        EXPECT_EQ(saved.enable_internet, c.internet);
        EXPECT_EQ(saved.enable_update, c.update);
        EXPECT_EQ(saved.enable_jump_field_tables, c.jump);
        EXPECT_EQ(saved.Double_Click_Auto_Size, c.autoSize);
        EXPECT_EQ(ws.ctx->settings.enable_internet, c.internet);
        EXPECT_EQ(ws.ctx->settings.Double_Click_Auto_Size, c.autoSize);
        EXPECT_EQ(main.Timer_Update->isActive(), c.timer);
        if (c.timer) {
            EXPECT_EQ(main.Timer_Update->interval(), kFirstUpdateCheckMs);
        }
    }
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
    EXPECT_EQ(getter->calls, 0);
}

TEST_F(OptionsFixture, OkReportsSettingsThatCannotBeWritten)
{
    TFMarvexeFirmWare& main = mainWindow();
    QDir().mkdir(ws.ctx->workspace.settingsFile()); // a folder where the file should go
    const ModalWatch watch =
        whenModalReady<TFSoftOptions>({}, [&](TFSoftOptions&) { QTest::mouseClick(options().Btn_OK, Qt::LeftButton); });
    main.Btn_Click(main.Btn_Opz);
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    EXPECT_TRUE(ws.prompter.errors().first().startsWith("The settings could not be saved."));
}

TEST_F(OptionsFixture, CheckButtonShowsTheAnnouncementOrNoUpdate)
{
    TFMarvexeFirmWare& main = mainWindow();
    TFSoftOptions& dlg = options();
    dlg.show();
    EXPECT_FALSE(shown(dlg.LL_Check_Update));

    getter->answer = QByteArray("VER. 2.010");
    QTest::mouseClick(dlg.Btn_Check_Update, Qt::LeftButton); // disabled: nothing happens
    EXPECT_EQ(getter->calls, 0);

    dlg.CB_En_Con->setChecked(true);
    dlg.CB_Update->setChecked(true);
    QTest::mouseClick(dlg.Btn_Check_Update, Qt::LeftButton);
    EXPECT_EQ(getter->calls, 1);
    EXPECT_EQ(getter->lastUrl, versionQueryUrl());
    EXPECT_TRUE(shown(dlg.LL_Check_Update));
    EXPECT_EQ(dlg.LL_Check_Update->text(), announcementLink(ws.ctx->msg(Msg::OptionsNewVersion)));

    getter->answer.reset();
    QTest::mouseClick(dlg.Btn_Check_Update, Qt::LeftButton);
    EXPECT_EQ(dlg.LL_Check_Update->text(), "No Update Available");
    dlg.reject();

    dlg.show();
    EXPECT_FALSE(shown(dlg.LL_Check_Update)) << "hidden at every showing";
    dlg.reject();
    EXPECT_FALSE(shown(main.LL_Update));
}

TEST_F(OptionsFixture, TimerTickAnnouncesANewVersionAndWaitsTwoHours)
{
    ws.ctx->settings.enable_internet = true;
    ws.ctx->settings.enable_update = true;
    ASSERT_TRUE(ws.ctx->settings.save(ws.ctx->workspace.settingsFile()));
    TFMarvexeFirmWare& main = mainWindow();
    EXPECT_TRUE(main.Timer_Update->isActive());
    EXPECT_EQ(main.Timer_Update->interval(), kFirstUpdateCheckMs);
    EXPECT_FALSE(shown(main.LL_Update));

    getter->answer = QByteArray("VER. 2.010");
    main.Timer_UpdateTimer();
    EXPECT_EQ(getter->calls, 1);
    EXPECT_TRUE(shown(main.LL_Update));
    EXPECT_EQ(main.LL_Update->text(), announcementLink(ws.ctx->msg(Msg::MainNewVersion)));
    EXPECT_TRUE(main.Timer_Update->isActive());
    EXPECT_EQ(main.Timer_Update->interval(), kLaterUpdateCheckMs);

    getter->answer = QByteArray("VER. 0.000");
    main.Timer_UpdateTimer();
    EXPECT_FALSE(shown(main.LL_Update));
    EXPECT_EQ(main.Timer_Update->interval(), kLaterUpdateCheckMs);
}

TEST_F(OptionsFixture, TimerStaysOffWithoutTheStartupCheck)
{
    ws.ctx->settings.enable_internet = true;
    ws.ctx->settings.enable_update = false;
    ASSERT_TRUE(ws.ctx->settings.save(ws.ctx->workspace.settingsFile()));
    EXPECT_FALSE(mainWindow().Timer_Update->isActive());
}

// Catches the addresses handed to the desktop instead of opening a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(OptionsFixture, LinksOpenTheMakersPages)
{
    UrlCatcher catcher;
    TFMarvexeFirmWare& main = mainWindow();
    getter->answer = QByteArray("VER. 2.010");
    main.Timer_UpdateTimer();
    main.LL_UpdateLinkClick(downloadPageUrl().toString());
    main.L_KorvaneClick();
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], downloadPageUrl());
    EXPECT_EQ(catcher.urls[1], homePageUrl());
}

TEST(About, ShowsTheIdentityAndLinksToTheHomePage)
{
    UrlCatcher catcher;
    TFAbout about(english());
    about.show();
    EXPECT_EQ(about.windowTitle(), "About...");
    EXPECT_EQ(about.size(), QSize(436, 148));
    EXPECT_EQ(about.Label1->text(), "Software Marvex ");
    EXPECT_EQ(about.Label2->text(), "PROFIBUS Slave / Modbus TCP Master - Converter");
    EXPECT_EQ(about.Label6->text(), "Software Code : ");
    EXPECT_EQ(about.Label9->text(), "RO30418");
    EXPECT_EQ(about.Label3->text(), "Version :");
    EXPECT_EQ(about.Label10->text(), "2.008");
    EXPECT_EQ(about.Label8->text(), "Document Code :");
    EXPECT_EQ(about.Label12->text(), "ZI30418");
    EXPECT_FALSE(about.Image2->pixmap().isNull());
    QTest::mouseClick(about.Label4, Qt::LeftButton);
    QTest::mouseClick(about.Image2, Qt::LeftButton);
    EXPECT_EQ(catcher.urls, QList<QUrl>({homePageUrl(), homePageUrl()}));
    QTest::mouseClick(about.LbButton1, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(OptionsFixture, MainWindowButtonsCarryOurPictures)
{
    TFMarvexeFirmWare& main = mainWindow();
    for (QToolButton* b : {main.Btn_Info, main.Btn_Opz, main.Btn_Close})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    const ModalWatch watch =
        whenModalReady<TFAbout>({}, [&](TFAbout&) { QTest::mouseClick(main.FAbout->LbButton1, Qt::LeftButton); });
    main.Btn_Click(main.Btn_Info);
    EXPECT_EQ(main.FAbout->result(), QDialog::Accepted);
}

} // namespace
} // namespace marvex::test

#include "SoftOptionsTest.moc"
