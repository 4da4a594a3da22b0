// The software options dialog, the language switch across the windows, the version check of
// the main window and the About box, driven offscreen.
#include "ModalWatch.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "app/MarvexApplication.h"
#include "gui/shell/UMarvexeFirmWare.h"
#include "gui/shell/UNew_Project.h"
#include "gui/common/GuiPrompter.h"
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
#include <QMessageBox>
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
    // The answer is copied out, not used up, so later queries get the same reply until the test
    // sets another one. The headers are ignored.
    Result<QByteArray> get(const QUrl& url, const HttpHeaders&) override
    {
        // Counted and recorded before the answer is looked at, so a query that fails still shows
        // in calls and lastUrl.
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

// Gives each test a workspace of its own and starts the program in it only when a test first asks
// for a window. Language files, flags and settings that the start has to see must therefore be
// written before the first call of mainWindow() or of a helper that goes through it, such as
// options() or control().
struct OptionsFixture : ::testing::Test {
    QString languageFile(const QString& name) const { return QDir(ws.ctx->workspace.language()).filePath(name); }
    // The name comes without its extension, whereas addFlag() and languageFile() take the full
    // file name. The default text is for tests that need the language only in the list.
    void addLanguage(const QString& name, const QByteArray& text = "STR001 = x\r\n")
    {
        writeFile(languageFile(name + QStringLiteral(".lng")), text);
    }
    // ASSERT_TRUE returns from this helper alone, so after a failed save the test itself goes on
    // with the failure recorded.
    void addFlag(const QString& fileName, Qt::GlobalColor colour, QSize size = {16, 16})
    {
        // A format without alpha, saved as BMP, keeps the colour exactly, and the tests compare
        // pixels for equality.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(languageFile(fileName), "BMP"));
    }
    // Builds the window on the first call and returns the same one afterwards. The getter pointer
    // is null until this has run.
    TFMarvexeFirmWare& mainWindow()
    {
        if (!main_) {
            // Started as marvex starts: the settings, the language, then the window.
            Result<StartedProgram> started = startProgram(*ws.ctx, ws.prompter, english());
            // ASSERT_TRUE would not compile here, as it returns without a value and this function
            // returns a reference.
            EXPECT_TRUE(started);
            main_ = std::move(started->mainWindow);
            main_->setSaveOnClose(false);
            auto http = std::make_unique<ScriptedGetter>();
            // The pointer is taken before the move hands the object over. The fixture only
            // observes the getter from here on, to script its answers and count its calls.
            getter = http.get();
            main_->setHttpGetter(std::move(http));
        }
        return *main_;
    }
    // Looks the dialog up inside the main window, so the first call also starts the program.
    // Repeated calls work on the same dialog, and what one showing left behind can be tested in
    // the next.
    TFSoftOptions& options() { return *child<TFSoftOptions>(mainWindow(), "TFSoftOptions"); }
    // A control of the options dialog, by name.
    template <typename W>
    W* control(const char* name)
    {
        return child<W>(options(), name);
    }
    // A numbered control: the name is the prefix followed by the number (L_L1, L_Step_5).
    template <typename W>
    static W* numbered(QWidget& window, const char* prefix, int number)
    {
        // The joined name is a temporary that lives until the call has returned, so constData()
        // stays valid during the lookup. The prefix "L_L" with number 3 looks for "L_L3".
        return child<W>(window, (QByteArray(prefix) + QByteArray::number(number)).constData());
    }
    // The name and the flag of a language slot (1 .. 6).
    QLabel* languageName(int slot) { return numbered<QLabel>(options(), "L_L", slot); }
    // Slot numbers are places on the page shown, not numbers of languages: slot 1 is the seventh
    // language once page 2 is open.
    QLabel* flag(int slot) { return numbered<QLabel>(options(), "I_L", slot); }
    // A control of the main window, by name.
    template <typename W>
    W* mainControl(const char* name)
    {
        return child<W>(mainWindow(), name);
    }
    // Read from the main window, so it tells whether a switch made in the options dialog has
    // reached the other windows.
    QString stepText(int step) { return numbered<QLabel>(mainWindow(), "L_Step_", step)->text(); }
    // Opens the options dialog from the main window's button (exec: arm a watch first).
    void openOptionsFromMainWindow() { mainWindow().Btn_Click(mainControl<QToolButton>("Btn_Opz")); }

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // workspace whose context it was started with. Keep main_ below ws.
    TempWorkspace ws;
    // Not owned.
    ScriptedGetter* getter = nullptr;
    std::unique_ptr<TFMarvexeFirmWare> main_;
};

// isVisible() is also false while a parent is not shown or its tab page is at the back. isHidden()
// asks about the widget itself, so this works for controls of windows that the test does not show.
bool shown(const QWidget* w)
{
    return !w->isHidden();
}

TEST_F(OptionsFixture, LanguagePagesShowSixLanguagesEach)
{
    // Seven is one more than a page holds: page 1 takes Lang1 to Lang6 and page 2 only Lang7.
    for (int i = 1; i <= 7; ++i)
        addLanguage(QStringLiteral("Lang%1").arg(i));
    TFSoftOptions& dlg = options();
    // show() returns at once, where exec() would hold the test until the dialog closes. reject()
    // at the end closes it again.
    dlg.show();
    auto* page = control<QLabel>("L_Page_Lang");
    auto* prev = control<QPushButton>("Btn_Prev");
    auto* next = control<QPushButton>("Btn_Next");

    EXPECT_EQ(control<QTabWidget>("PC_Options")->currentWidget(), control<QWidget>("TS_Language"));
    EXPECT_EQ(page->text(), "Page 1 / 2");
    EXPECT_EQ(control<QLabel>("L_Sel_Lang")->text(), "Selected Language : English");
    EXPECT_FALSE(shown(prev));
    EXPECT_TRUE(shown(next));
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(shown(languageName(k)));
        EXPECT_EQ(languageName(k)->text(), QStringLiteral("Lang%1").arg(k));
    }

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(page->text(), "Page 2 / 2");
    EXPECT_TRUE(shown(prev));
    EXPECT_FALSE(shown(next));
    EXPECT_TRUE(shown(languageName(1)));
    EXPECT_EQ(languageName(1)->text(), "Lang7");
    // The slots left over on page 2 have to hide both the name and the flag, or they would go on
    // offering languages of page 1.
    for (int k = 2; k <= 6; ++k) {
        EXPECT_FALSE(shown(languageName(k)));
        EXPECT_FALSE(shown(flag(k)));
    }
    // The first slot of page 2 offers the seventh language.
    ws.prompter.answers = {false};
    // The prompter's script holds one No, so the click shows which language the slot stands for
    // without switching to it.
    QTest::mouseClick(languageName(1), Qt::LeftButton);
    EXPECT_EQ(ws.prompter.questions(), QStringList{"Do you want to change the Language from English to Lang7?"});

    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(page->text(), "Page 1 / 2");
    EXPECT_EQ(languageName(6)->text(), "Lang6");
    dlg.reject();
}

TEST_F(OptionsFixture, ExactlySixLanguagesNeedNoPageButtons)
{
    // Six is the boundary: a page count worked out as 6 / 6 + 1 would announce a second, empty
    // page.
    for (int i = 1; i <= 6; ++i)
        addLanguage(QStringLiteral("Lang%1").arg(i));
    TFSoftOptions& dlg = options();
    dlg.show();
    EXPECT_EQ(control<QLabel>("L_Page_Lang")->text(), "Page 1 / 1");
    EXPECT_FALSE(shown(control<QPushButton>("Btn_Prev")));
    EXPECT_FALSE(shown(control<QPushButton>("Btn_Next")));
    EXPECT_TRUE(shown(languageName(6)));
    dlg.reject();
}

TEST_F(OptionsFixture, NoLanguageFileShowsNoSlotAndAnIdleNext)
{
    TFSoftOptions& dlg = options();
    dlg.show();
    auto* page = control<QLabel>("L_Page_Lang");
    auto* next = control<QPushButton>("Btn_Next");
    // Without languages the page count is 0 while the current page is still 1. Next is shown in
    // this state, and the click below must not move the page number.
    EXPECT_EQ(page->text(), "Page 1 / 0");
    EXPECT_TRUE(shown(next));
    EXPECT_FALSE(shown(control<QPushButton>("Btn_Prev")));
    for (int k = 1; k <= 6; ++k)
        EXPECT_FALSE(shown(languageName(k)) || shown(flag(k)));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(page->text(), "Page 1 / 0") << "Next stays on page 1";
    dlg.reject();
}

TEST_F(OptionsFixture, FlagsFallBackToTheDefaultFlagThenToNone)
{
    addLanguage(QStringLiteral("Alpha"));
    addLanguage(QStringLiteral("Beta"));
    // The colours tell which file a flag came from: red is Alpha's own picture, blue the default
    // one, which Beta gets for want of a Beta.bmp. The checks count on Alpha being in slot 1 and
    // Beta in slot 2.
    addFlag(QStringLiteral("Alpha.bmp"), Qt::red);
    addFlag(QStringLiteral("DefaultFlag.bmp"), Qt::blue);
    TFSoftOptions& dlg = options();
    dlg.show();
    ASSERT_TRUE(shown(flag(1)) && shown(flag(2)));
    // A 16 x 16 flag keeps its size in the pixmap, so pixel (0, 0) belongs to the picture and not
    // to a margin.
    EXPECT_EQ(flag(1)->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(flag(2)->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    dlg.reject();

    // The flag files are looked up again at each showing, so the same dialog notices that the
    // default flag is gone. Alpha keeps its own flag, and Beta loses only the picture: its name
    // must stay, since it can still be chosen.
    QFile::remove(languageFile(QStringLiteral("DefaultFlag.bmp")));
    dlg.show();
    EXPECT_TRUE(shown(flag(1)));
    EXPECT_FALSE(shown(flag(2)));
    EXPECT_TRUE(shown(languageName(2)));
    dlg.reject();
}

TEST_F(OptionsFixture, FlagsKeepTheirProportionsCentredInTheirBoxes)
{
    struct Case {
        QSize picture;
        QRect shown; // where the flag's pixels land in the 48 x 48 box
    };
    // Worked through: 96 x 64 is halved to 48 x 32, leaving (48 - 32) / 2 = 8 above it. 16 x 16 is
    // not enlarged and gets (48 - 16) / 2 = 16 on each side. 32 x 64 is scaled by 48 / 64 to 24 x
    // 48, with (48 - 24) / 2 = 12 to its left.
    const Case cases[] = {
        {{48, 32}, {0, 8, 48, 32}},   // the shipped flags
        {{96, 64}, {0, 8, 48, 32}},   // larger: scaled down to fit
        {{16, 16}, {16, 16, 16, 16}}, // smaller: its own size
        {{32, 64}, {12, 0, 24, 48}},  // higher than wide
    };
    addLanguage(QStringLiteral("Alpha"));
    TFSoftOptions& dlg = options();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        // Overwrites the picture of the case before. The dialog was closed at the end of that
        // round, so the showing that follows reads the new file.
        addFlag(QStringLiteral("Alpha.bmp"), Qt::red, c.picture);
        dlg.show();
        QLabel* box = flag(1);
        ASSERT_TRUE(shown(box));
        EXPECT_EQ(box->size(), QSize(48, 48));
        // The pixmap holds the scaled picture without margins. The centring is done when the label
        // is drawn, which is why the box is also grabbed below.
        EXPECT_EQ(box->pixmap().size(), c.shown.size());
        // The box as drawn: the red pixels are exactly the shown rectangle.
        const QImage drawn = box->grab().toImage();
        // Starts as a null rectangle. The first red pixel replaces it and each further one widens
        // it, so it ends as the bounding box of the red pixels, and stays null if there are none.
        QRect red;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixelColor(x, y) == QColor(Qt::red))
                    red |= QRect(x, y, 1, 1);
        EXPECT_EQ(red, c.shown);
        dlg.reject();
    }
}

TEST_F(OptionsFixture, SwitchThenCancelKeepsTheTextsForTheRunOnly)
{
    // The byte B6 stands around texts whose blanks at the end count: the marks are dropped and the
    // blank stays, so STR042 gives "Lingua : " in front of the name. In C++ a hex escape swallows
    // following hex digits, so a text beginning with A to F right after the mark would need a
    // split literal. Texts not listed here keep their English wording.
    addLanguage(QStringLiteral("Alpha"), QByteArray("STR005 = Passo 5\r\nSTR042 = \xB6Lingua : \xB6\r\n"
                                                    "STR043 = \xB6Pagina \xB6\r\nSTR015 = Nuova\r\n"
                                                    "STR025 = Nuova configurazione\r\nSTR051 = Annulla\r\n"
                                                    "STR368 = Informazioni...\r\nSTR373 = Impostazioni\r\n"
                                                    "STR374 = Invio passa al campo successivo\r\n"
                                                    "STR380 = Automatico\r\n"));
    // Saved before the program starts, since the start reads the file. The bytes read back are
    // compared at the end to show that Cancel wrote nothing.
    ws.ctx->settings.language = QStringLiteral("English");
    ASSERT_TRUE(ws.ctx->settings.save(ws.ctx->workspace.settingsFile()));
    const QByteArray settingsBefore = readFile(ws.ctx->workspace.settingsFile());
    mainWindow(); // starts on the settings just saved

    // Armed before the dialog is opened, because openOptionsFromMainWindow() returns only after
    // the dialog has closed. The callback works the dialog in the meantime, and its click on
    // Cancel lets the call return.
    const ModalWatch watch = whenModalReady<TFSoftOptions>({}, [&](TFSoftOptions&) {
        QTest::mouseClick(languageName(1), Qt::LeftButton);
        // The language in use is shown at once, in its own texts.
        EXPECT_EQ(control<QLabel>("L_Sel_Lang")->text(), "Lingua : Alpha");
        EXPECT_EQ(control<QLabel>("L_Page_Lang")->text(), "Pagina 1 / 1");
        EXPECT_EQ(control<QPushButton>("Btn_Cancel")->text(), "Annulla");
        QTest::mouseClick(control<QPushButton>("Btn_Cancel"), Qt::LeftButton);
    });
    openOptionsFromMainWindow();

    // The question is still in English, as it is asked before the switch takes place.
    EXPECT_EQ(ws.prompter.questions(), QStringList{"Do you want to change the Language from English to Alpha?"});
    EXPECT_EQ(stepText(5), "Passo 5");
    EXPECT_EQ(mainControl<QPushButton>("Btn_New")->text(), "Nuova");
    EXPECT_EQ(mainControl<TFNew_Project>("TFNew_Project")->windowTitle(), "Nuova configurazione");
    // The texts added after the first 368 follow the switch too.
    auto* about = mainControl<TFAbout>("TFAbout");
    EXPECT_EQ(about->windowTitle(), "Informazioni...");
    // Alpha has no text for this label, so it stays English next to the translated title.
    EXPECT_EQ(child<QLabel>(*about, "Label3")->text(), "Version :");
    auto* pages = control<QTabWidget>("PC_Options");
    // The tab is found through its page widget, so the order of the tabs may change without
    // touching the test.
    EXPECT_EQ(pages->tabText(pages->indexOf(control<QWidget>("TS_Soft_Settings"))), "Impostazioni");
    EXPECT_EQ(control<QCheckBox>("CB_Soft_Set_Jump_Table")->text(), "Invio passa al campo successivo");
    EXPECT_EQ(control<QCheckBox>("CB_DoubleClick_Auto_Size")->text(),
              "Enable Auto Size of Table Columns by Double Click");
    EXPECT_EQ(child<QComboBox>(*mainControl<TFParGen>("TFParGen"), "CB_Baud_PROFI_Slave")->itemText(0), "Automatico");
    // Cancel takes back neither the language nor the texts on the windows. It only leaves the
    // stored choice alone, in memory and on disk, so the next start is in English again.
    EXPECT_EQ(ws.ctx->settings.language, "English");
    EXPECT_EQ(readFile(ws.ctx->workspace.settingsFile()), settingsBefore);
}

// A window follows the language by itself: one that the main window did not make, and that
// nothing lists, takes the new texts at the switch.
TEST_F(OptionsFixture, EveryWindowFollowsTheLanguageSwitchWithoutBeingListed)
{
    TFMarvexeFirmWare& main = mainWindow();
    // Both windows are made here without naming a parent. What ties them to the switch is the
    // message table, which the About box receives on its own and the other one through the
    // context.
    TFNew_Project unlisted(*ws.ctx, ws.prompter);
    TFAbout about(ws.ctx->messages);
    // The table is changed directly, without a language file, so the test covers only the way from
    // Change_Language() to the windows.
    ws.ctx->messages.replace(int(Msg::NewConfigurationCaption), QStringLiteral("Nuova configurazione"));
    ws.ctx->messages.replace(int(Msg::AboutCaption), QStringLiteral("Informazioni..."));
    main.Change_Language();
    EXPECT_EQ(unlisted.windowTitle(), "Nuova configurazione");
    EXPECT_EQ(about.windowTitle(), "Informazioni...");
}

TEST_F(OptionsFixture, MessageBoxButtonsFollowTheLanguageSwitch)
{
    // The real language files are copied in before the dialog is shown, so that its list offers
    // them under their own names.
    for (const char* language : {"English", "German", "Italian"})
        QFile::copy(fixturePath(QStringLiteral("../languages/%1.lng").arg(QLatin1String(language))),
                    languageFile(QStringLiteral("%1.lng").arg(QLatin1String(language))));
    TFSoftOptions& dlg = options();
    dlg.show();
    // Each language is named in its own words, in the list, the selection and the question.
    struct Case {
        const char* ownName;
        QStringList buttons; // Yes, No of a question box, without their shortcut marks
        const char* question;
    };
    // The order matters: each question is worded in the language that the case before left in use.
    // English asks about Italiano, Italian about Deutsch, and German about English.
    const Case cases[] = {
        {"Italiano", {"Sì", "No"}, "Do you want to change the Language from English to Italiano?"},
        {"Deutsch", {"Ja", "Nein"}, "Cambiare la lingua da Italiano a Deutsch?"},
        {"English", {"Yes", "No"}, "Sprache wechseln von Deutsch zu English?"},
    };
    // Two prompters are in play. The options dialog asks through the recording one of the
    // workspace, while this one opens real message boxes whose buttons can be read.
    GuiPrompter boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownName);
        const QString ownName = QString::fromUtf8(c.ownName);
        // Searched by the shown name, because the place of a language in the list is not what is
        // tested. When no slot matches, the loop stops at 6 and the check of the question fails.
        int slot = 1;
        while (slot < 6 && languageName(slot)->text() != ownName)
            ++slot;
        QTest::mouseClick(languageName(slot), Qt::LeftButton); // the recording prompter says yes
        EXPECT_EQ(ws.prompter.questions().last(), QString::fromUtf8(c.question));
        // Only the end is compared, since the words in front of the name are in the new language
        // too. The button texts below mean nothing unless the switch has happened, hence ASSERT.
        ASSERT_TRUE(control<QLabel>("L_Sel_Lang")->text().endsWith(ownName));

        QStringList buttons;
        // The box blocks inside question(), so the watch has to be armed first. Its callback reads
        // the buttons and then clicks No, which is the false expected from question().
        const ModalWatch watch = whenModalReady<QMessageBox>({}, [&](QMessageBox& box) {
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
                buttons << box.button(b)->text().remove(QLatin1Char('&'));
            box.button(QMessageBox::No)->click();
        });
        EXPECT_FALSE(boxes.question(&dlg, QStringLiteral("?")));
        EXPECT_EQ(buttons, c.buttons);
    }
    dlg.reject();
}

TEST_F(OptionsFixture, NoAnswerChangesNothing)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\n");
    // The flag file is needed for the click: a slot for which no picture is found hides its flag.
    addFlag(QStringLiteral("Alpha.bmp"), Qt::red);
    TFSoftOptions& dlg = options();
    dlg.show();
    ws.prompter.answers = {false};
    QTest::mouseClick(flag(1), Qt::LeftButton); // the flag answers like the name
    EXPECT_EQ(ws.prompter.questions().size(), 1);
    EXPECT_EQ(control<QLabel>("L_Sel_Lang")->text(), "Selected Language : English");
    EXPECT_EQ(stepText(5), "Step 5");
    // OK stores the language in use: still English.
    QTest::mouseClick(control<QPushButton>("Btn_OK"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx->settings.language, "English");
}

TEST_F(OptionsFixture, ASwitchStartsFromTheEnglishTexts)
{
    // Alpha translates two texts and Beta only one of them. That difference shows whether Alpha's
    // texts are cleared when Beta is loaded.
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\nSTR001 = Passo 1\r\n");
    addLanguage(QStringLiteral("Beta"), "STR001 = Schritt 1\r\n");
    TFSoftOptions& dlg = options();
    dlg.show();
    QTest::mouseClick(languageName(1), Qt::LeftButton);
    EXPECT_EQ(stepText(5), "Passo 5");
    QTest::mouseClick(languageName(2), Qt::LeftButton);
    EXPECT_EQ(stepText(1), "Schritt 1");
    // Beta says nothing about STR005. The English text here, instead of "Passo 5", shows that a
    // switch goes back to English before it lays the new file over it.
    EXPECT_EQ(stepText(5), "Step 5");
    EXPECT_EQ(ws.prompter.questions().last(), "Do you want to change the Language from Alpha to Beta?");

    // The language already in use still asks and reloads.
    QTest::mouseClick(languageName(2), Qt::LeftButton);
    EXPECT_EQ(ws.prompter.questions().last(), "Do you want to change the Language from Beta to Beta?");
    dlg.reject();
}

TEST_F(OptionsFixture, AVanishedLanguageGivesEnglishTextsButStaysChosen)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\n");
    TFSoftOptions& dlg = options();
    dlg.show();
    // Removed after the dialog has filled its slots, so the name can still be clicked although its
    // file is gone.
    QFile::remove(languageFile(QStringLiteral("Alpha.lng")));
    QTest::mouseClick(languageName(1), Qt::LeftButton);
    EXPECT_EQ(stepText(5), "Step 5");
    EXPECT_EQ(control<QLabel>("L_Sel_Lang")->text(), "Selected Language : Alpha");
    // The choice lives in the dialog's language in use until OK; the settings are untouched so
    // far. The missing file is not reported either.
    EXPECT_EQ(ws.ctx->settings.language, "English");
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
    // OK stores the language in use, the chosen one.
    QTest::mouseClick(control<QPushButton>("Btn_OK"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ws.ctx->settings.language, "Alpha");
}

TEST_F(OptionsFixture, UpdateCheckBoxFollowsTheInternetBox)
{
    TFSoftOptions& dlg = options();
    dlg.show();
    auto* internet = control<QCheckBox>("CB_En_Con");
    auto* update = control<QCheckBox>("CB_Update");
    auto* check = control<QPushButton>("Btn_Check_Update");
    // CB_Update is enabled exactly when the internet box is ticked, and the check button only when
    // both are ticked. The four rows are the four combinations.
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
        // setChecked() also works on a disabled box, so each row reaches its state whatever the
        // row before left enabled.
        update->setChecked(c.update);
        internet->setChecked(c.internet);
        SCOPED_TRACE(testing::Message() << "internet " << c.internet << ", update " << c.update);
        EXPECT_EQ(update->isEnabled(), c.updateEnabled);
        EXPECT_EQ(check->isEnabled(), c.checkEnabled);
        EXPECT_EQ(update->isChecked(), c.update) << "disabling keeps the mark";
    }
    dlg.reject();
}

TEST_F(OptionsFixture, OkStoresTheFlagsSavesThemAndAppliesTheTimerRule)
{
    addLanguage(QStringLiteral("Alpha"), "STR005 = Passo 5\r\n");
    auto* timer = mainControl<QTimer>("Timer_Update");
    // The timer runs only when internet and update are both on, which holds for rows one and four.
    // The jump and auto size flags take their four combinations, so one stored in place of the
    // other would be noticed.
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
            // Alpha is chosen in the first round only, yet each round expects it in the file: the
            // language stays in use between openings, and OK writes it again.
            if (c.chooseAlpha)
                QTest::mouseClick(languageName(1), Qt::LeftButton);
            control<QTabWidget>("PC_Options")->setCurrentWidget(control<QWidget>("TS_Con_Options"));
            // Internet is ticked first so that CB_Update is enabled while it is set, as it would
            // be for a user. The row's own value comes last and may disable the box again.
            control<QCheckBox>("CB_En_Con")->setChecked(true);
            control<QCheckBox>("CB_Update")->setChecked(c.update);
            control<QCheckBox>("CB_En_Con")->setChecked(c.internet);
            control<QCheckBox>("CB_Soft_Set_Jump_Table")->setChecked(c.jump);
            control<QCheckBox>("CB_DoubleClick_Auto_Size")->setChecked(c.autoSize);
            QTest::mouseClick(control<QPushButton>("Btn_OK"), Qt::LeftButton);
        });
        openOptionsFromMainWindow();

        // Loaded into a fresh object from the file, so this proves what reached the disk. The
        // checks on the context below cover the settings in memory.
        ProgramSettings saved;
        ASSERT_TRUE(saved.load(ws.ctx->workspace.settingsFile()).ok());
        EXPECT_EQ(saved.language, "Alpha");
        EXPECT_EQ(saved.enable_internet, c.internet);
        EXPECT_EQ(saved.enable_update, c.update);
        EXPECT_EQ(saved.enable_jump_field_tables, c.jump);
        EXPECT_EQ(saved.Double_Click_Auto_Size, c.autoSize);
        EXPECT_EQ(ws.ctx->settings.enable_internet, c.internet);
        EXPECT_EQ(ws.ctx->settings.Double_Click_Auto_Size, c.autoSize);
        EXPECT_EQ(timer->isActive(), c.timer);
        // The interval counts only for a running timer. OK starts it with the first, not the
        // later, waiting time.
        if (c.timer) {
            EXPECT_EQ(timer->interval(), kFirstUpdateCheckMs);
        }
    }
    EXPECT_TRUE(ws.prompter.errors().isEmpty());
    // OK only sets the timer; the query itself is left to the tick.
    EXPECT_EQ(getter->calls, 0);
}

TEST_F(OptionsFixture, OkReportsSettingsThatCannotBeWritten)
{
    mainWindow();                                   // starts while the settings can still be read
    // A folder of that name makes the write fail for any user, even one whom file permissions
    // would not stop.
    QDir().mkdir(ws.ctx->workspace.settingsFile()); // a folder where the file should go
    const ModalWatch watch = whenModalReady<TFSoftOptions>(
        {}, [&](TFSoftOptions&) { QTest::mouseClick(control<QPushButton>("Btn_OK"), Qt::LeftButton); });
    openOptionsFromMainWindow();
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    // Only the beginning is compared, which leaves the rest of the message free.
    EXPECT_TRUE(ws.prompter.errors().first().startsWith("The settings could not be saved."));
}

TEST_F(OptionsFixture, CheckButtonShowsTheAnnouncementOrNoUpdate)
{
    TFSoftOptions& dlg = options();
    dlg.show();
    auto* check = control<QPushButton>("Btn_Check_Update");
    auto* answer = control<QLabel>("LL_Check_Update");
    EXPECT_FALSE(shown(answer));

    // The version announced is newer than the 2.008 that the About box shows. The getter can be
    // used here because options() has started the program.
    getter->answer = QByteArray("VER. 2.010");
    QTest::mouseClick(check, Qt::LeftButton); // disabled: nothing happens
    EXPECT_EQ(getter->calls, 0);

    control<QCheckBox>("CB_En_Con")->setChecked(true);
    control<QCheckBox>("CB_Update")->setChecked(true);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(getter->calls, 1);
    EXPECT_EQ(getter->lastUrl, versionQueryUrl());
    EXPECT_TRUE(shown(answer));
    // The expected text is built by the same function from the message table, so the test holds
    // for the wording of the table and checks that this message is the one used.
    EXPECT_EQ(answer->text(), announcementLink(ws.ctx->msg(Msg::OptionsNewVersion)));

    // Without an answer the query fails. The dialog shows this like an ordinary lack of updates.
    getter->answer.reset();
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(answer->text(), "No Update Available");
    dlg.reject();

    dlg.show();
    EXPECT_FALSE(shown(answer)) << "hidden at every showing";
    dlg.reject();
    // The result of the button stays in the dialog. The announcement in the main window belongs to
    // the timer.
    EXPECT_FALSE(shown(mainControl<QLabel>("LL_Update")));
}

TEST_F(OptionsFixture, TimerTickAnnouncesANewVersionAndWaitsTwoHours)
{
    // The timer is set when the program starts, so the flags must be in the file before
    // mainWindow() is called.
    ws.ctx->settings.enable_internet = true;
    ws.ctx->settings.enable_update = true;
    ASSERT_TRUE(ws.ctx->settings.save(ws.ctx->workspace.settingsFile()));
    TFMarvexeFirmWare& main = mainWindow();
    auto* timer = mainControl<QTimer>("Timer_Update");
    auto* announcement = mainControl<QLabel>("LL_Update");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), kFirstUpdateCheckMs);
    EXPECT_FALSE(shown(announcement));

    getter->answer = QByteArray("VER. 2.010");
    // The tick is called directly, so the test does not wait for the interval to pass.
    main.Timer_UpdateTimer();
    EXPECT_EQ(getter->calls, 1);
    EXPECT_TRUE(shown(announcement));
    EXPECT_EQ(announcement->text(), announcementLink(ws.ctx->msg(Msg::MainNewVersion)));
    EXPECT_TRUE(timer->isActive());
    // The first tick moves the timer from the short wait after the start to the long one.
    EXPECT_EQ(timer->interval(), kLaterUpdateCheckMs);

    // An older version has to take the announcement of the earlier tick away again, while the
    // timer keeps its long interval.
    getter->answer = QByteArray("VER. 0.000");
    main.Timer_UpdateTimer();
    EXPECT_FALSE(shown(announcement));
    EXPECT_EQ(timer->interval(), kLaterUpdateCheckMs);
}

TEST_F(OptionsFixture, TimerStaysOffWithoutTheStartupCheck)
{
    ws.ctx->settings.enable_internet = true;
    // Internet access alone does not start the timer; the test above differs only in this flag.
    ws.ctx->settings.enable_update = false;
    ASSERT_TRUE(ws.ctx->settings.save(ws.ctx->workspace.settingsFile()));
    EXPECT_FALSE(mainControl<QTimer>("Timer_Update")->isActive());
}

// Catches the addresses handed to the desktop instead of opening a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handler holds for the whole process, so it is tied to the life of the catcher. Only the
    // http scheme is caught; an address with another scheme would still go to the desktop.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public slots:
    // Called by its name through the meta-object system. It must stay a slot taking one QUrl, and
    // a new name has to be entered in the constructor as well.
    void open(const QUrl& url) { urls << url; }
};

TEST_F(OptionsFixture, LinksOpenTheMakersPages)
{
    UrlCatcher catcher;
    TFMarvexeFirmWare& main = mainWindow();
    getter->answer = QByteArray("VER. 2.010");
    // The tick brings up the announcement first, as its link exists for the user only then. The
    // handler is then given the address the link carries.
    main.Timer_UpdateTimer();
    main.LL_UpdateLinkClick(downloadPageUrl().toString());
    main.L_KorvaneClick();
    // ASSERT, because the list is indexed next.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], downloadPageUrl());
    EXPECT_EQ(catcher.urls[1], homePageUrl());
}

TEST(About, ShowsTheIdentityAndLinksToTheHomePage)
{
    UrlCatcher catcher;
    // The box needs only the message table and the folder to show, so this test does without the
    // fixture and the main window.
    TFAbout about(english(), "/home/engineer/.local/share/marvex");
    about.show();
    EXPECT_EQ(about.windowTitle(), "About...");
    EXPECT_EQ(about.size(), QSize(520, 168));
    EXPECT_EQ(child<QLabel>(about, "L_Workspace_Caption")->text(), "Workspace:");
    if (!test::runningUnderWine()) { // Wine's wider fonts elide the path in the middle
        EXPECT_EQ(child<QLabel>(about, "L_Workspace")->text(),
                  QDir::toNativeSeparators("/home/engineer/.local/share/marvex"));
    }
    // The folder lines up with the other values, its caption with theirs.
    for (const char* value : {"Label9", "Label10", "Label12"})
        EXPECT_EQ(child<QLabel>(about, "L_Workspace")->x(), child<QLabel>(about, value)->x()) << value;
    EXPECT_EQ(child<QLabel>(about, "L_Workspace_Caption")->x(), child<QLabel>(about, "Label6")->x());
    // The blanks at the end of "Software Marvex " and "Software Code : " belong to the expected
    // texts.
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "Software Marvex "}, {"Label2", "PROFIBUS Slave / Modbus TCP Master - Converter"},
        {"Label6", "Software Code : "}, {"Label9", "RO30418"},
        {"Label3", "Version :"},        {"Label10", "2.008"},
        {"Label8", "Document Code :"},  {"Label12", "ZI30418"},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(child<QLabel>(about, name)->text(), text) << name;
    auto* picture = child<QLabel>(about, "Image2");
    EXPECT_FALSE(picture->pixmap().isNull());
    QTest::mouseClick(child<QLabel>(about, "Label4"), Qt::LeftButton);
    QTest::mouseClick(picture, Qt::LeftButton);
    // Two equal entries, one from the text link and one from the picture.
    EXPECT_EQ(catcher.urls, QList<QUrl>({homePageUrl(), homePageUrl()}));
    QTest::mouseClick(child<QPushButton>(about, "LbButton1"), Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(OptionsFixture, MainWindowButtonsCarryOurPictures)
{
    TFMarvexeFirmWare& main = mainWindow();
    for (const char* name : {"Btn_Info", "Btn_Opz", "Btn_Close"})
        EXPECT_FALSE(mainControl<QToolButton>(name)->icon().isNull()) << name;
    const ModalWatch watch = whenModalReady<TFAbout>(
        {}, [&](TFAbout& about) { QTest::mouseClick(child<QPushButton>(about, "LbButton1"), Qt::LeftButton); });
    // One handler serves the buttons and tells them apart by the button passed in: Btn_Info opens
    // the About box, Btn_Opz the options. The watch above must be armed already, as the call
    // blocks until the box closes.
    main.Btn_Click(mainControl<QToolButton>("Btn_Info"));
    EXPECT_EQ(mainControl<TFAbout>("TFAbout")->result(), QDialog::Accepted);
}

} // namespace
} // namespace marvex::test

#include "SoftOptionsTest.moc"
