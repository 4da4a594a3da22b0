/*
 * Lets the user change the program's options on three tabs and stores them in the shared settings
 * only on OK. FormCreate builds the controls once, and FormShow loads them from the settings at
 * each showing. The language tab works on Language_In_Use, Show_Page and SL_Languages: a click on
 * a slot is turned into a list position, the message table is loaded at once, and the page is
 * drawn again. The check boxes steer each other through Update_CheckBox, and the version check
 * runs only when its button is pressed.
 */
#include "gui/options/USoftOptions.h"

#include "core/shell/AppContext.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/Files.h"
#include "foundation/Prompter.h"
#include "core/lang/LanguageList.h"
#include "core/options/VersionCheck.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabWidget>
#include <QUrl>

namespace marvex {

namespace {
constexpr int kClientWidth = 509;
constexpr int kClientHeight = 373;
constexpr int kTitleHeight = 69;
constexpr int kButtonPanelHeight = 40;
constexpr int kFlagSize = 48;
// Flags are 48 high, so 6 pixels stay free between rows. The third row starts at 30 + 2 * 54 = 138
// and ends at 186, above the page buttons at 200.
constexpr int kSlotStep = 54;
} // namespace

// All three references must outlive the dialog. The getter is held as a pointer because
// setHttpGetter can exchange it later.
TFSoftOptions::TFSoftOptions(AppContext& context, Prompter& prompter, HttpGetter& http, QWidget* parent)
    : MarvexDialog("TFSoftOptions", parent)
    , ctx_(context)
    , prompter_(prompter)
    , http_(&http)
{
    FormCreate();
}

void TFSoftOptions::FormCreate()
{
    setFixedClientSize(kClientWidth, kClientHeight);
    addTitleBand(kClientWidth, kTitleHeight);

    PC_Options = named<QTabWidget>(this, "PC_Options");
    // The tabs fill what the title band and the button panel leave: 373 - 69 - 40 = 264 high.
    place(PC_Options, 4, kTitleHeight, kClientWidth - 8, kClientHeight - kTitleHeight - kButtonPanelHeight);

    // Page 1: the languages, six a page in two columns of three.
    TS_Language = named<QWidget>(this, "TS_Language");
    L_Sel_Lang = named<QLabel>(TS_Language, "L_Sel_Lang");
    place(L_Sel_Lang, 10, 8, 480, 16);
    // Slots count from 1, as in the control names, so entry 0 stays null and the loops over the
    // slots begin at 1.
    I_L[0] = L_L[0] = nullptr;
    for (int k = 1; k <= kLanguagesPerPage; ++k) {
        // Fills the left column first: slot 5 gives column 4 / 3 = 1 and row 4 % 3 = 1, so its
        // flag stands at 260, 84.
        const int column = (k - 1) / 3;
        const int top = 30 + ((k - 1) % 3) * kSlotStep;
        I_L[k] = named<QLabel>(TS_Language, QStringLiteral("I_L%1").arg(k).toLatin1().constData());
        place(I_L[k], 20 + column * 240, top, kFlagSize, kFlagSize);
        L_L[k] = named<QLabel>(TS_Language, QStringLiteral("L_L%1").arg(k).toLatin1().constData());
        place(L_L[k], 76 + column * 240, top + (kFlagSize - 16) / 2, 170, 16);
        for (QLabel* control : {I_L[k], L_L[k]}) {
            control->setCursor(Qt::PointingHandCursor);
            // Labels send no clicked signal; eventFilter finds the slot by comparing the watched
            // object with both arrays.
            control->installEventFilter(this);
        }
    }
    Btn_Prev = named<QPushButton>(TS_Language, "Btn_Prev");
    place(Btn_Prev, 10, 200, 85, 26);
    L_Page_Lang = named<QLabel>(TS_Language, "L_Page_Lang");
    L_Page_Lang->setAlignment(Qt::AlignCenter);
    place(L_Page_Lang, 110, 205, 280, 16);
    Btn_Next = named<QPushButton>(TS_Language, "Btn_Next");
    place(Btn_Next, 405, 200, 85, 26);
    // The tab is added without a title; Set_Lang finds it through its page widget and names it.
    PC_Options->addTab(TS_Language, QString());

    // Page 2: internet access and the version check.
    TS_Con_Options = named<QWidget>(this, "TS_Con_Options");
    CB_En_Con = named<QCheckBox>(TS_Con_Options, "CB_En_Con");
    place(CB_En_Con, 16, 16, 470, 20);
    CB_Update = named<QCheckBox>(TS_Con_Options, "CB_Update");
    place(CB_Update, 40, 42, 446, 20);
    Btn_Check_Update = named<QPushButton>(TS_Con_Options, "Btn_Check_Update");
    place(Btn_Check_Update, 16, 80, 220, 28);
    LL_Check_Update = named<QLabel>(TS_Con_Options, "LL_Check_Update");
    // The label may show a link, so its text is read as HTML and plain messages must be escaped
    // before they are set.
    LL_Check_Update->setTextFormat(Qt::RichText);
    place(LL_Check_Update, 16, 116, 470, 18);
    PC_Options->addTab(TS_Con_Options, QString());

    // Page 3: the behaviour of the request tables.
    TS_Soft_Settings = named<QWidget>(this, "TS_Soft_Settings");
    CB_Soft_Set_Jump_Table = named<QCheckBox>(TS_Soft_Settings, "CB_Soft_Set_Jump_Table");
    place(CB_Soft_Set_Jump_Table, 16, 16, 470, 20);
    CB_DoubleClick_Auto_Size = named<QCheckBox>(TS_Soft_Settings, "CB_DoubleClick_Auto_Size");
    place(CB_DoubleClick_Auto_Size, 16, 42, 470, 20);
    PC_Options->addTab(TS_Soft_Settings, QString());

    P_Button = named<QWidget>(this, "P_Button");
    place(P_Button, 0, kClientHeight - kButtonPanelHeight, kClientWidth, kButtonPanelHeight);
    Btn_OK = named<QPushButton>(P_Button, "Btn_OK");
    place(Btn_OK, kClientWidth - 2 * 90 - 4, 7, 85, 26);
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    place(Btn_Cancel, kClientWidth - 90 - 4, 7, 85, 26);

    // Qt makes push buttons in a dialog auto-default, which lets the Enter key press one of them;
    // these five are taken out of that.
    for (QPushButton* b : {Btn_OK, Btn_Cancel, Btn_Prev, Btn_Next, Btn_Check_Update})
        b->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both buttons share one handler, which tells the direction from the pointer. It is captured
    // by value, since the loop variable is gone when the click comes.
    for (QPushButton* b : {Btn_Prev, Btn_Next})
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_NextClick(b); });
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::CB_En_ConClick);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);

    // Needs every control to exist. Language_In_Use is still empty here; FormShow sets it and
    // writes the language line again.
    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::OptionsCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::OptionsDescription));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), ctx_.msg(Msg::OptionsLanguageTab));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), ctx_.msg(Msg::OptionsConnectionTab));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), ctx_.msg(Msg::OptionsSoftwareSettingsTab));
    L_Sel_Lang->setText(ctx_.msg(Msg::OptionsSelectedLanguage) + languageOwnName(Language_In_Use));
    // Only a provisional page 1 of 1. Update_Lang_Page writes the real numbers, so it has to run
    // after Set_Lang whenever the list is in view.
    L_Page_Lang->setText(ctx_.msg(Msg::OptionsPage) + QStringLiteral("1") + ctx_.msg(Msg::OptionsPageOf)
                         + QStringLiteral("1"));
    Btn_Prev->setText(ctx_.msg(Msg::OptionsPrevious));
    Btn_Next->setText(ctx_.msg(Msg::OptionsNext));
    CB_En_Con->setText(ctx_.msg(Msg::OptionsEnableInternet));
    CB_Update->setText(ctx_.msg(Msg::OptionsCheckUpdateAtStart));
    Btn_Check_Update->setText(ctx_.msg(Msg::OptionsCheckUpdate));
    CB_Soft_Set_Jump_Table->setText(ctx_.msg(Msg::OptionsJumpOnEnter));
    CB_DoubleClick_Auto_Size->setText(ctx_.msg(Msg::OptionsAutoSizeOnDoubleClick));
    Btn_OK->setText(ctx_.msg(Msg::OptionsOk));
    Btn_Cancel->setText(ctx_.msg(Msg::OptionsCancel));
}

void TFSoftOptions::FormShow()
{
    // Set before the list is built, because drawing the page shows this language's name. Taking it
    // from the settings also drops a choice that was left without OK.
    Language_In_Use = ctx_.settings.language;
    Create_Lang_List();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(ctx_.settings.enable_internet);
    CB_Update->setChecked(ctx_.settings.enable_update);
    CB_Soft_Set_Jump_Table->setChecked(ctx_.settings.enable_jump_field_tables);
    CB_DoubleClick_Auto_Size->setChecked(ctx_.settings.Double_Click_Auto_Size);
    // setChecked sends toggled only when the mark changes, so the enabled states are brought up to
    // date here in any case.
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List()
{
    SL_Languages = marvex::Create_Lang_List(ctx_.workspace.language());
    // The list is read anew and may be shorter than before, so the page number goes back to the
    // first.
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const LanguagePage page = languagePage(int(SL_Languages.size()), Num_Page);
    L_Sel_Lang->setText(ctx_.msg(Msg::OptionsSelectedLanguage) + languageOwnName(Language_In_Use));
    L_Page_Lang->setText(ctx_.msg(Msg::OptionsPage) + QString::number(Num_Page) + ctx_.msg(Msg::OptionsPageOf)
                         + QString::number(page.pages));
    Btn_Prev->setVisible(page.prevVisible);
    Btn_Next->setVisible(page.nextVisible);
    const QString folder = ctx_.workspace.language();
    for (int k = 1; k <= kLanguagesPerPage; ++k) {
        // With 2 languages on the page, slots 3 to 6 are hidden, and the list is not read beyond
        // its end.
        if (k > page.shown) {
            I_L[k]->hide();
            L_L[k]->hide();
            continue;
        }
        // page.first is the list index of slot 1: with first at 6, slot 2 shows entry 7.
        const QString name = languageDisplayName(SL_Languages.at(page.first + k - 1));
        L_L[k]->setText(languageOwnName(name));
        L_L[k]->show();
        const QString flag = flagPicturePath(folder, name);
        // Stays null when there is no flag file, or it cannot be read or decoded. The flag label
        // is then hidden, and the name alone takes the click.
        QPixmap picture;
        if (!flag.isEmpty()) {
            if (const Result<QByteArray> bytes = readWholeFile(flag, kFlagPictureLimit))
                picture.loadFromData(*bytes);
        }
        // Flags are wider than high: shown in their proportions, centred in the square box.
        showPictureCentred(I_L[k], picture);
        I_L[k]->setVisible(!picture.isNull());
    }
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 1; k <= kLanguagesPerPage; ++k) {
            if (watched == I_L[k] || watched == L_L[k]) {
                LangClick(k);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot)
{
    // A negative position means that the slot holds no language on this page.
    const int position = languageSlotPosition(int(SL_Languages.size()), Show_Page, slot);
    if (position < 0)
        return;
    const QString newName = languageDisplayName(SL_Languages.at(position));
    if (!prompter_.question(this, ctx_.msg(Msg::OptionsChangeLanguageFrom) + languageOwnName(Language_In_Use)
                                      + ctx_.msg(Msg::OptionsChangeLanguageTo) + languageOwnName(newName)
                                      + ctx_.msg(Msg::OptionsChangeLanguageEnd)))
        return;
    // Changed before the texts are applied again, since both Set_Lang and Update_Lang_Page show
    // the name of this language.
    Language_In_Use = newName;
    // The stored language stays as it is until OK; a fallback to English made by this load
    // is not kept either.
    const Result<> loaded = ctx_.messages.Load_Language(ctx_.workspace.language(), newName);
    // The callback reaches all windows; without it only this dialog takes the new texts.
    if (changeLanguage_)
        changeLanguage_();
    else
        Set_Lang();
    // Set_Lang has put back page 1 of 1, so the real page is drawn again. A failed load is
    // reported only after that, when the windows already show the texts now in the table.
    Update_Lang_Page(Show_Page);
    if (!loaded)
        prompter_.error(this, loaded.error());
}

void TFSoftOptions::Btn_NextClick(QObject* button)
{
    // With 2 pages, Next on page 1 finds 2 >= 2 and moves on; on page 2 it finds 2 >= 3 false and
    // stays. Previous stops at page 1 in the same way.
    const int pages = languagePage(int(SL_Languages.size()), Show_Page).pages;
    if (button == Btn_Next) {
        if (pages >= Show_Page + 1)
            ++Show_Page;
    } else if (Show_Page - 1 > 0) {
        --Show_Page;
    }
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::CB_En_ConClick()
{
    Update_CheckBox();
}

void TFSoftOptions::Update_CheckBox()
{
    // Disabling the start-up check keeps its mark, so that it comes back with the internet.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    // Must follow the line above, whose result it reads. With internet off and the start-up check
    // still marked, the button is disabled; it needs both marks.
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_OKClick()
{
    // The one place where the dialog writes the settings, so Cancel leaves them as they were.
    // enable_update takes the mark even while its box is disabled, and can be true with
    // enable_internet false.
    ctx_.settings.language = Language_In_Use;
    ctx_.settings.enable_internet = CB_En_Con->isChecked();
    ctx_.settings.enable_update = CB_Update->isChecked();
    ctx_.settings.enable_jump_field_tables = CB_Soft_Set_Jump_Table->isChecked();
    ctx_.settings.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    // The main window saves the settings and applies the update-timer rule on OK.
    accept();
}

bool TFSoftOptions::Check_Version()
{
    // Reads http_ at each call, so a getter exchanged through setHttpGetter is used from the next
    // check on.
    return marvex::Check_Version(*http_);
}

int TFSoftOptions::Conv_Version(const QString& Ver_str)
{
    // Without marvex:: the name would mean this method, which would then call itself without end.
    return marvex::Conv_Version(Ver_str);
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    // The plain message is escaped because the label reads HTML: a less-than sign in a translation
    // would otherwise be taken for the start of a tag.
    LL_Check_Update->setText(Check_Version() ? announcementLink(ctx_.msg(Msg::OptionsNewVersion))
                                             : ctx_.msg(Msg::OptionsNoUpdate).toHtmlEscaped());
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link)
{
    // QLabel hands over the target of the clicked link and does not open it by itself unless told
    // to, so it is passed to the desktop here.
    QDesktopServices::openUrl(QUrl(link));
}

} // namespace marvex
