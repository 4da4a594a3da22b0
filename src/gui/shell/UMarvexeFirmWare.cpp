/*
 * Runs the main window: its menus, the step buttons, the box naming the open configuration and the
 * timed check for a new version. Menu commands and buttons meet in runCommand, which refuses those
 * that need a configuration when none is open, then opens a dialog or calls the function stored
 * with the command. The open configuration and the settings live in the shared AppContext, and
 * Active_Configuration_Changed brings the recent list and the controls into line after a change.
 * FormCreate has to lay out the window and its command table before it builds the dialogs, which
 * are then used for the whole run.
 */
#include "gui/shell/UMarvexeFirmWare.h"

#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "core/shell/AppContext.h"
#include "core/shell/Configurations.h"
#include "core/shell/RecentConfigurations.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Prompter.h"
#include "gui/shell/UNew_Project.h"
#include "gui/report/UReport.h"
#include "gui/shell/UOpenConf.h"
#include "gui/gsd/UProfibus_GSD.h"
#include "core/image/USaveBincc.h"
#include "gui/common/GuiIcons.h"
#include "gui/common/QtTranslations.h"
#include "core/options/HttpGetter.h"
#include "gui/options/UAbout.h"
#include "gui/options/USoftOptions.h"
#include "core/options/VendorLinks.h"
#include "core/options/VersionCheck.h"
#include "gui/params/UParGen.h"
#include "gui/simulate/USimulator.h"
#include "gui/update/UBootSer.h"
#include "gui/update/UBootTCP.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace marvex {

namespace {
constexpr int kClientWidth = 694;
constexpr int kRowStep = 44;
constexpr int kFirstRowTop = 80;
constexpr int kButtonLeft = 150;
// The height below the menu bar: 80 + 5 * 44 + 152 = 452. Row 0 holds the configuration box and
// rows 1 to 5 the steps; the last row starts at 300. placeBelowMenus adds the menu bar's own
// height.
constexpr int kClientHeight = kFirstRowTop + 5 * kRowStep + 152;
} // namespace

TFMarvexeFirmWare::TFMarvexeFirmWare(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , ctx_(context)
    , prompter_(prompter)
    , programFolder_(QCoreApplication::applicationDirPath())
{
    // Every dialog of the run reopens where it was left, kept with the program settings.
    MarvexDialog::keepPlacesIn(&ctx_.settings.windowPlaces);
    // Comes after the places are handed over, because it already builds the dialogs that use them.
    FormCreate();
}

// MarvexDialog was given a pointer into the settings for all dialogs at once; it is taken back
// here so that it does not outlast this window.
TFMarvexeFirmWare::~TFMarvexeFirmWare()
{
    MarvexDialog::stopKeepingPlacesIn(&ctx_.settings.windowPlaces);
}

// The order matters: layOut makes the widgets and fills commands_, which the texts and
// connectMenuCommand rely on, and the HTTP getter must exist before the options window that refers
// to it.
void TFMarvexeFirmWare::FormCreate()
{
    setObjectName(QStringLiteral("TFMarvexeFirmWare"));
    // The table exists (empty) before the window is laid out.
    layOut();

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    // Only the first check uses this interval; Timer_UpdateTimer changes it to the later one.
    Timer_Update->setInterval(kFirstUpdateCheckMs);
    connect(Timer_Update, &QTimer::timeout, this, &TFMarvexeFirmWare::Timer_UpdateTimer);
    HTTP1 = std::make_unique<QtHttpGetter>();
    applyTimerRule();

    // The configuration start-up reopened is the most recent one.
    if (ctx_.configuration.isOpen())
        rememberRecent(ctx_.settings.recentConfigurations, ctx_.configuration.name);
    fillRecentMenu();

    setWindowTitle(ProductIdentity::windowTitle());
    L_SW_Code->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));
    L_SW_Desc->setText(QString::fromUtf8(ProductIdentity::kDescription));
    showActiveConfiguration();
    Set_Lang();

    // The other windows, each once for the whole run.
    FNew_Project = std::make_unique<TFNew_Project>(ctx_, prompter_, this);
    // These windows are children of this one and also held by unique_ptr. The members are
    // destroyed before the QWidget base, and a deleted child leaves its parent's list, so none is
    // deleted twice.
    FOpenConf = std::make_unique<TFOpenConf>(ctx_, prompter_, this);
    // The open configuration renamed or deleted there.
    connect(FOpenConf.get(), &TFOpenConf::activeConfigurationChanged, this,
            &TFMarvexeFirmWare::Active_Configuration_Changed);
    // The File menu's commands on the open configuration are those of Open Configuration, with
    // the open one selected.
    const auto onOpen = [this](void (TFOpenConf::*act)()) {
        // act is captured by value, because the parameter of onOpen is gone by the time the menu
        // item is chosen.
        return [this, act] {
            // The command acts on the selection in the list, which may be out of date since the
            // window was last shown, so the list is read again first.
            FOpenConf->reload();
            (FOpenConf.get()->*act)();
        };
    };
    connectMenuCommand(MenuCommand::Duplicate, onOpen(&TFOpenConf::duplicateSelected));
    connectMenuCommand(MenuCommand::Rename, onOpen(&TFOpenConf::renameSelected));
    connectMenuCommand(MenuCommand::Delete, onOpen(&TFOpenConf::deleteSelected));
    connectMenuCommand(MenuCommand::ExportArchive, onOpen(&TFOpenConf::exportArchive));
    connectMenuCommand(MenuCommand::ImportArchive, onOpen(&TFOpenConf::importArchive));
    connectMenuCommand(MenuCommand::Report, [this] { openCommissioningRecord(ctx_, prompter_, this); });
    FAbout = std::make_unique<TFAbout>(ctx_.messages, ctx_.workspace.root(), this);
    // Takes the getter by reference, so whoever replaces HTTP1 must also tell this window, as
    // setHttpGetter does.
    FSoftOptions = std::make_unique<TFSoftOptions>(ctx_, prompter_, *HTTP1, this);
    FSoftOptions->setChangeLanguage([this] { Change_Language(); });
    FParGen = std::make_unique<TFParGen>(ctx_, prompter_, this);
    FBootSer = std::make_unique<TFBootSer>(ctx_, prompter_, this);
    FBootTCP = std::make_unique<TFBootTCP>(ctx_, prompter_, this);
    FSimulator = std::make_unique<TFSimulator>(ctx_, prompter_, this);
    FModbus_TCP_Master_Set_Access = std::make_unique<TFModbus_TCP_Master_Set_Access>(ctx_, prompter_, this);
}

// Places the widgets at fixed pixel positions inside P_Steps, whose origin lies under the menu
// bar. The menus are made first because placeBelowMenus asks the bar for its height.
void TFMarvexeFirmWare::layOut()
{
    setWindowFrame(this, Qt::Window, WindowFrame::Fixed);
    // The steps lie in the client area below the menu bar.
    makeMenus();
    auto* body = named<QWidget>(this, "P_Steps");
    P_Steps = body;
    placeBelowMenus();

    L_SW_Code = makeSwCodeLabel(body);
    place(L_SW_Code, 10, 6, 150, 34);
    L_SW_Desc = makeSwDescLabel(body);
    place(L_SW_Desc, 10, 42, 380, 18);
    LL_Update = named<QLabel>(body, "LL_Update");
    place(LL_Update, 170, 14, 340, 18);
    LL_Update->setTextFormat(Qt::RichText);
    // Stays hidden until Timer_UpdateTimer finds a new version.
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFMarvexeFirmWare::LL_UpdateLinkClick);

    auto makeSquare = [this, body](const char* name, const char* picture, int left) {
        auto* b = named<QToolButton>(body, name);
        place(b, left, 8, 50, 50);
        b->setIcon(marvexIcon(QString::fromLatin1(picture)));
        b->setIconSize(QSize(32, 32));
        // The button passes itself to Btn_Click, which finds the command by comparing pointers.
        connect(b, &QToolButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    // Three squares of 50 pixels with gaps of 4, counted back from the right edge: they start at
    // 526, 580 and 634 and leave a margin of 10.
    Btn_Info = makeSquare("Btn_Info", "info", kClientWidth - 10 - 3 * 50 - 8);
    Btn_Opz = makeSquare("Btn_Opz", "options", kClientWidth - 10 - 2 * 50 - 4);
    Btn_Close = makeSquare("Btn_Close", "close", kClientWidth - 10 - 50);

    // Row 1 starts at 80 + 44 = 124.
    auto rowTop = [](int row) { return kFirstRowTop + row * kRowStep; };
    L_Begin = named<QLabel>(body, "L_Begin");
    place(L_Begin, 10, rowTop(0) + 10, 130, 18);
    Shape2 = named<QFrame>(body, "Shape2");
    Shape2->setFrameShape(QFrame::Box);
    place(Shape2, kButtonLeft, rowTop(0), kClientWidth - kButtonLeft - 10, 40);
    L_Name_Conf = named<QLabel>(Shape2, "L_Name_Conf");
    place(L_Name_Conf, 6, 3, kClientWidth - kButtonLeft - 22, 16);
    L_Name_Conf_L2 = named<QLabel>(Shape2, "L_Name_Conf_L2");
    place(L_Name_Conf_L2, 6, 20, kClientWidth - kButtonLeft - 22, 16);
    for (QLabel* l : {L_Name_Conf, L_Name_Conf_L2})
        l->setStyleSheet(QStringLiteral("color: #606060;"));

    // Index 0 stays empty, so that the index equals the step number.
    L_Step[0] = nullptr;
    for (int i = 1; i <= 8; ++i) {
        L_Step[i] = named<QLabel>(body, QStringLiteral("L_Step_%1").arg(i).toLatin1().constData());
        QFont f = L_Step[i]->font();
        f.setBold(true);
        L_Step[i]->setFont(f);
        // Labels 6 to 8 have no row and are hidden, but they must exist, since Set_Lang writes a
        // text to all eight.
        if (i <= 5)
            place(L_Step[i], 10, rowTop(i) + 10, 130, 18);
        else
            L_Step[i]->hide();
    }
    auto makeStep = [this, body](const char* name, int left, int top) {
        auto* b = named<QPushButton>(body, name);
        place(b, left, top, 170, 36);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    Btn_New = makeStep("Btn_New", kButtonLeft, rowTop(1));
    // The second button of a row starts at 150 + 170 + 10 = 330.
    Btn_Open = makeStep("Btn_Open", kButtonLeft + 170 + 10, rowTop(1));
    Btn_Prm_Gen = makeStep("Btn_Prm_Gen", kButtonLeft, rowTop(2));
    Btn_Set_Access = makeStep("Btn_Set_Access", kButtonLeft, rowTop(3));
    Btn_PROFIBUS_GSD = makeStep("Btn_PROFIBUS_GSD", kButtonLeft, rowTop(4));
    Btn_CreateBin = makeStep("Btn_CreateBin", kButtonLeft, rowTop(5));
    Btn_Simulator = makeStep("Btn_Simulator", kButtonLeft + 170 + 10, rowTop(5));

    L_Korvane =
        named<QLabel>(body, "L_Korvane",
                      QStringLiteral("<a href=\"home\">%1</a>").arg(QString::fromUtf8(ProductIdentity::kVendorDomain)));
    L_Korvane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Korvane->setCursor(Qt::PointingHandCursor);
    // Starts at 694 - 10 - 170 = 514, just clear of the simulator button in the same row, which
    // ends at 500.
    place(L_Korvane, kClientWidth - 10 - 170, rowTop(5) + 10, 170, 18);
    // The href "home" only makes the text clickable; L_KorvaneClick takes no argument and opens
    // homePageUrl().
    connect(L_Korvane, &QLabel::linkActivated, this, &TFMarvexeFirmWare::L_KorvaneClick);

    Shape1 = named<QFrame>(body, "Shape1");
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    place(Shape1, 10, rowTop(5) + 51, 674, 1);
}

// Builds the menus from the mainMenus() table, with empty texts that Set_Lang fills in, and
// records each item in commands_ for later lookups.
void TFMarvexeFirmWare::makeMenus()
{
    Menu_Bar = named<QMenuBar>(this, "Menu_Bar");
    for (const MenuLayout& layout : mainMenus()) {
        QMenu* menu = Menu_Bar->addMenu(QString());
        menu->setObjectName(QLatin1String(layout.objectName));
        // The tooltip of a disabled item says why it is disabled.
        menu->setToolTipsVisible(true);
        for (const MenuItem& item : layout.items) {
            if (item.separatorBefore)
                menu->addSeparator();
            QAction* action = nullptr;
            // Recent is a submenu, so its own action stands for the command and is not connected
            // to runCommand; fillRecentMenu connects the entries.
            if (item.command == MenuCommand::Recent) {
                M_Recent = menu->addMenu(QString());
                M_Recent->setObjectName(QLatin1String(item.objectName));
                action = M_Recent->menuAction();
            } else {
                action = menu->addAction(QString());
                action->setObjectName(QLatin1String(item.objectName));
                connect(action, &QAction::triggered, this, [this, command = item.command] { runCommand(command); });
            }
            // Items marked connectedLater stay hidden and disabled until connectMenuCommand gives
            // them a function.
            action->setVisible(!item.connectedLater);
            action->setEnabled(!item.connectedLater);
            // Keeps the address of the item, so the table returned by mainMenus() has to outlive
            // this window.
            commands_[item.command] = CommandAction{action, &item, {}};
        }
    }
    const std::pair<MenuCommand, QKeySequence> shortcuts[] = {
        {MenuCommand::New, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {MenuCommand::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {MenuCommand::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {MenuCommand::Manual, QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [command, keys] : shortcuts) {
        // at() throws for a command that is not in the map, so the menu table has to contain all
        // four of these.
        QAction* action = commands_.at(command).action;
        action->setShortcut(keys);
        // Held by the window too, so that the keys work while no menu is open.
        addAction(action);
    }
}

// The menu bar is in no layout, so bar, steps and window size are set by hand. A bar 22 pixels
// high gives a window of 22 + 452 = 474.
void TFMarvexeFirmWare::placeBelowMenus()
{
    const int menuHeight = Menu_Bar->sizeHint().height();
    Menu_Bar->setGeometry(0, 0, kClientWidth, menuHeight);
    place(P_Steps, 0, menuHeight, kClientWidth, kClientHeight);
    setFixedSize(kClientWidth, menuHeight + kClientHeight);
}

// Gives a connectedLater command its function and makes it visible. The command must already be in
// commands_, so makeMenus has to have run.
void TFMarvexeFirmWare::connectMenuCommand(MenuCommand command, std::function<void()> run)
{
    CommandAction& entry = commands_.at(command);
    entry.run = std::move(run);
    entry.action->setVisible(true);
    // Comes after run is stored, because it enables such an item only when a function is there.
    showActiveConfiguration();
}

void TFMarvexeFirmWare::runCommand(MenuCommand command)
{
    const CommandAction& entry = commands_.at(command);
    // Checked here as well as by disabling the controls, so the commands below can count on an
    // open configuration however they were reached.
    if (entry.item->needsConfiguration && !ctx_.configuration.isOpen()) {
        prompter_.error(this, ctx_.msg(Msg::ProjectNotValid));
        return;
    }
    switch (command) {
    case MenuCommand::New: Create_New_Project(); break;
    case MenuCommand::Open: Open_Project(); break;
    // Goes through close(), so that closeEvent still gets to save the settings.
    case MenuCommand::Exit: close(); break;
    case MenuCommand::SetCommunication: FParGen->exec(); break;
    case MenuCommand::SetAccess: FModbus_TCP_Master_Set_Access->exec(); break;
    case MenuCommand::ProfibusGsd: Create_GSD_File(ctx_, prompter_, this); break;
    case MenuCommand::UpdateDevice: Update_Device(); break;
    case MenuCommand::Simulator: Simulate(); break;
    case MenuCommand::Options:
        // Accepted options are saved at once, and the timer is adjusted because the setting for
        // update checks may have changed. A cancelled dialog does neither.
        if (FSoftOptions->exec() == QDialog::Accepted) {
            saveSettingsReporting();
            applyTimerRule();
        }
        break;
    case MenuCommand::Manual: Open_Manual(); break;
    case MenuCommand::About: FAbout->exec(); break;
    default:
        // The commands given through connectMenuCommand end up here; one without a function does
        // nothing.
        if (entry.run)
            entry.run();
        break;
    }
}

// Builds the submenu anew from the settings, so it has to be called after each change of the list
// or the language.
void TFMarvexeFirmWare::fillRecentMenu()
{
    M_Recent->clear();
    const QStringList& recent = ctx_.settings.recentConfigurations;
    // An empty list still gets one disabled entry, so that the submenu does not open blank.
    if (recent.isEmpty()) {
        QAction* none = M_Recent->addAction(ctx_.msg(Msg::MenuNoRecent));
        none->setObjectName(QStringLiteral("A_Recent_None"));
        none->setEnabled(false);
    }
    for (int i = 0; i < recent.size(); ++i) {
        // A copy for the lambda to keep, since the list in the settings can change while the menu
        // entry exists.
        const QString name = recent.at(i);
        // Numbers shown start at 1: the entry at index 0 is number 1 and is named A_Recent_1.
        QAction* action = M_Recent->addAction(recentMenuText(i + 1, name));
        action->setObjectName(QStringLiteral("A_Recent_%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, name] { Open_Recent(name); });
    }
}

void TFMarvexeFirmWare::Set_Lang()
{
    // Finds each menu by the object name makeMenus gave it. The result is used without a null
    // check, so both must read the same table.
    for (const MenuLayout& layout : mainMenus())
        Menu_Bar->findChild<QMenu*>(QLatin1String(layout.objectName))->setTitle(ctx_.msg(layout.title));
    for (const auto& [command, entry] : commands_)
        entry.action->setText(ctx_.msg(entry.item->text));
    fillRecentMenu();
    L_Begin->setText(ctx_.msg(Msg::MainBegin));
    // Adds to the first message: step 3 takes the one two places after MainStep1. The eight step
    // messages must therefore stay consecutive and in order in Msg.
    for (int i = 1; i <= 8; ++i)
        L_Step[i]->setText(ctx_.msg(Msg::MainStep1 + (i - 1)));
    Btn_Info->setToolTip(ctx_.msg(Msg::MainInfoHint));
    Btn_Opz->setToolTip(ctx_.msg(Msg::MainOptionsHint));
    Btn_Close->setToolTip(ctx_.msg(Msg::MainCloseHint));
    Btn_New->setText(ctx_.msg(Msg::MainNewConfiguration));
    Btn_Open->setText(ctx_.msg(Msg::MainOpenConfiguration));
    Btn_CreateBin->setText(ctx_.msg(Msg::MainUpdateDevice));
    Btn_Simulator->setText(ctx_.msg(Msg::SimButton));
    Btn_Prm_Gen->setText(ctx_.msg(Msg::MainSetCommunication));
    Btn_Set_Access->setText(ctx_.msg(Msg::MainSetAccess));
    Btn_PROFIBUS_GSD->setText(ctx_.msg(Msg::MainProfibusGsd));
    Btn_New->setToolTip(ctx_.msg(Msg::MainNewConfigurationHint));
    Btn_Open->setToolTip(ctx_.msg(Msg::MainOpenConfigurationHint));
    // The steps' tooltips depend on the open configuration.
    showActiveConfiguration();
    // New titles can change the height the menu bar asks for, so the window is fitted again at the
    // end.
    placeBelowMenus();
}

// Touches no text itself; changeEvent calls Set_Lang once Qt announces the new language.
void TFMarvexeFirmWare::Change_Language()
{
    switchLanguage(ctx_.messages.language());
}

void TFMarvexeFirmWare::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event to widgets when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange) {
        Set_Lang();
        // The box naming the open configuration speaks the new language at once.
        showActiveConfiguration();
    }
}

// Brings the name box, the step buttons and the menu items into line with the configuration in
// ctx_. It only reads that state, so it can be called as often as needed.
void TFMarvexeFirmWare::showActiveConfiguration()
{
    const bool open = ctx_.configuration.isOpen();
    if (open) {
        L_Name_Conf->setText(ctx_.msg(Msg::MainOpenedConfiguration));
        L_Name_Conf_L2->setText(ctx_.configuration.name);
    } else {
        L_Name_Conf->setText(ctx_.msg(Msg::MainNoConfiguration));
        L_Name_Conf_L2->setText(ctx_.msg(Msg::MainNoConfigurationHint));
    }
    // The steps that work on the open configuration, with the tooltip they have when enabled.
    const std::pair<QPushButton*, QString> steps[] = {
        {Btn_Prm_Gen, ctx_.msg(Msg::MainSetCommunicationHint)},
        {Btn_Set_Access, ctx_.msg(Msg::MainSetAccessHint)},
        {Btn_PROFIBUS_GSD, ctx_.msg(Msg::MainProfibusGsdHint)},
        {Btn_CreateBin, ctx_.msg(Msg::MainUpdateDeviceHint)},
        {Btn_Simulator, QString()},
    };
    const QString why = ctx_.msg(Msg::MenuNeedsConfiguration);
    // Without a configuration the tooltip gives the reason the button is disabled. The simulator
    // button has no hint, so it shows no tooltip when enabled.
    for (const auto& [button, hint] : steps) {
        button->setEnabled(open);
        button->setToolTip(open ? hint : why);
    }
    for (const auto& [command, entry] : commands_) {
        // A connectedLater command counts as available only once its function has been stored.
        const bool available = !entry.item->connectedLater || entry.run;
        if (!entry.item->needsConfiguration) {
            entry.action->setEnabled(available);
            continue;
        }
        entry.action->setEnabled(available && open);
        // With an empty tooltip, Qt falls back to the item's own text.
        entry.action->setToolTip(open ? QString() : why);
    }
}

// To be called after ctx_.configuration has been replaced, renamed or cleared. The recent list is
// updated before the menu is filled from it, and a closed configuration is not added.
void TFMarvexeFirmWare::Active_Configuration_Changed()
{
    ctx_.settings.projectname = ctx_.configuration.name;
    if (ctx_.configuration.isOpen())
        rememberRecent(ctx_.settings.recentConfigurations, ctx_.configuration.name);
    fillRecentMenu();
    showActiveConfiguration();
}

void TFMarvexeFirmWare::Open_Recent(const QString& name)
{
    Result<ActiveConfiguration> opened = openConfiguration(ctx_.workspace, name, ctx_.messages);
    // Whatever the reason for the failure, the entry leaves the list and is reported as missing.
    // The configuration open until now stays, since ctx_ is assigned only on success.
    if (!opened) {
        forgetRecent(ctx_.settings.recentConfigurations, name);
        fillRecentMenu();
        prompter_.error(this, ctx_.msg(Msg::MenuRecentMissing).arg(name));
        return;
    }
    ctx_.configuration = std::move(opened).value();
    Active_Configuration_Changed();
}

// Opens the first candidate that exists as a file. If the system cannot open that one, this is
// reported and no other candidate is tried.
void TFMarvexeFirmWare::Open_Manual()
{
    const QStringList candidates = manualCandidates(programFolder_);
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            prompter_.error(this, ctx_.msg(Msg::MenuManualNotOpened).arg(QDir::toNativeSeparators(path)));
        return;
    }
    // No candidate exists, so the message lists each path that was looked at, one per line.
    QStringList shown;
    for (const QString& path : candidates)
        shown << QDir::toNativeSeparators(path);
    prompter_.error(this, ctx_.msg(Msg::MenuManualMissing) + QLatin1Char('\n') + shown.join(QLatin1Char('\n')));
}

void TFMarvexeFirmWare::applyTimerRule()
{
    // Enabling a running timer does not restart it: the next check stays where it was.
    if (!ctx_.settings.updateTimerEnabled())
        Timer_Update->stop();
    else if (!Timer_Update->isActive())
        Timer_Update->start();
}

// The assignment destroys the old getter while the options window still refers to it, so the new
// one must be handed over right away. FSoftOptions has to exist by then.
void TFMarvexeFirmWare::setHttpGetter(std::unique_ptr<HttpGetter> http)
{
    HTTP1 = std::move(http);
    FSoftOptions->setHttpGetter(*HTTP1);
}

void TFMarvexeFirmWare::Timer_UpdateTimer()
{
    // Stopped during the check, so that a slow one cannot be overtaken by the next timeout.
    Timer_Update->stop();
    if (FSoftOptions->Check_Version()) {
        LL_Update->setText(announcementLink(ctx_.msg(Msg::MainNewVersion)));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    // From the first check on, the longer-term interval applies, counted from the end of this
    // check.
    Timer_Update->setInterval(kLaterUpdateCheckMs);
    Timer_Update->start();
}

void TFMarvexeFirmWare::LL_UpdateLinkClick(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void TFMarvexeFirmWare::Btn_Click(QObject* button)
{
    // Each button runs the command of its menu item.
    const std::pair<QObject*, MenuCommand> buttons[] = {
        {Btn_New, MenuCommand::New},
        {Btn_Open, MenuCommand::Open},
        {Btn_Close, MenuCommand::Exit},
        {Btn_Info, MenuCommand::About},
        {Btn_Opz, MenuCommand::Options},
        {Btn_Prm_Gen, MenuCommand::SetCommunication},
        {Btn_Set_Access, MenuCommand::SetAccess},
        {Btn_PROFIBUS_GSD, MenuCommand::ProfibusGsd},
        {Btn_CreateBin, MenuCommand::UpdateDevice},
        {Btn_Simulator, MenuCommand::Simulator},
    };
    // A button that is not in the table does nothing.
    for (const auto& [control, command] : buttons)
        if (control == button)
            runCommand(command);
}

void TFMarvexeFirmWare::Create_New_Project()
{
    // Nothing is assigned to ctx_.configuration here, so the dialog has to have set it before it
    // is accepted.
    if (FNew_Project->exec() == QDialog::Accepted)
        Active_Configuration_Changed();
}

void TFMarvexeFirmWare::Open_Project()
{
    if (FOpenConf->exec() != QDialog::Accepted)
        return;
    // Accepting with no name chosen closes the open configuration: it is replaced by an empty one.
    if (FOpenConf->chosenName().isEmpty()) {
        ctx_.configuration = ActiveConfiguration{};
    } else {
        // The list was read when the dialog opened: the folder may have gone since.
        Result<ActiveConfiguration> opened = openConfiguration(ctx_.workspace, FOpenConf->chosenName(), ctx_.messages);
        // On failure the configuration that was open before stays open.
        if (!opened) {
            prompter_.error(this, opened.error());
            return;
        }
        ctx_.configuration = std::move(opened).value();
    }
    Active_Configuration_Changed();
}

// Builds and writes the image before any dialog appears; on failure the error is shown and no
// update is offered. The layout of the written image then picks the dialog.
void TFMarvexeFirmWare::Update_Device()
{
    const Expected<DeviceImage, Error> written = buildAndWriteDeviceImage(ctx_.configuration, ctx_.messages);
    if (!written) {
        prompter_.error(this, written.error().text);
        return;
    }
    Show_Update_Dialog(written->layout);
}

void TFMarvexeFirmWare::Simulate()
{
    // The window opens only when the configuration could be loaded; otherwise the command ends
    // here without a message of its own.
    if (FSimulator->Load_Configuration())
        FSimulator->exec();
}

void TFMarvexeFirmWare::Show_Update_Dialog(DeviceImage::Layout layout)
{
    // The dialog matches the image just built: the Ethernet update only for the image of the
    // current hardware.
    if (layout == DeviceImage::Layout::Current)
        FBootTCP->exec();
    else
        FBootSer->exec();
}

Result<> TFMarvexeFirmWare::Save_Setting()
{
    // Refreshed just before saving, so that the name written is that of the configuration open
    // now.
    ctx_.settings.projectname = ctx_.configuration.name;
    return ctx_.settingsFile.save(ctx_.settings);
}

void TFMarvexeFirmWare::saveSettingsReporting()
{
    // Shows a failure to the user with its reason and returns nothing, so callers carry on either
    // way.
    if (const Result<> saved = Save_Setting(); !saved)
        prompter_.error(this, withReason(ctx_.msg(Msg::SettingsNotSaved), saved.error()));
}

void TFMarvexeFirmWare::L_KorvaneClick()
{
    QDesktopServices::openUrl(homePageUrl());
}

void TFMarvexeFirmWare::closeEvent(QCloseEvent* event)
{
    // A failed save is reported but does not hold the window open: the event is accepted in any
    // case.
    if (saveOnClose_)
        saveSettingsReporting();
    event->accept();
}

} // namespace marvex
