#include "gui/shell/UMarvexeFirmWare.h"

#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "core/shell/AppContext.h"
#include "core/shell/Configurations.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Prompter.h"
#include "gui/shell/UNew_Project.h"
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

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace marvex {

namespace {
constexpr int kClientWidth = 694;
constexpr int kRowStep = 44;
constexpr int kFirstRowTop = 80;
constexpr int kButtonLeft = 150;
} // namespace

TFMarvexeFirmWare::TFMarvexeFirmWare(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , ctx_(context)
    , prompter_(prompter)
{
    // Every dialog of the run reopens where it was left, kept with the program settings.
    MarvexDialog::keepPlacesIn(&ctx_.settings.windowPlaces);
    FormCreate();
}

TFMarvexeFirmWare::~TFMarvexeFirmWare()
{
    MarvexDialog::stopKeepingPlacesIn(&ctx_.settings.windowPlaces);
}

void TFMarvexeFirmWare::FormCreate()
{
    setObjectName(QStringLiteral("TFMarvexeFirmWare"));
    // The table exists (empty) before the window is laid out.
    layOut();

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(kFirstUpdateCheckMs);
    connect(Timer_Update, &QTimer::timeout, this, &TFMarvexeFirmWare::Timer_UpdateTimer);
    HTTP1 = std::make_unique<QtHttpGetter>();
    applyTimerRule();

    setWindowTitle(ProductIdentity::windowTitle());
    L_SW_Code->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));
    L_SW_Desc->setText(QString::fromUtf8(ProductIdentity::kDescription));
    showActiveConfiguration();
    Set_Lang();

    // The other windows, each once for the whole run.
    FNew_Project = std::make_unique<TFNew_Project>(ctx_, prompter_, this);
    FOpenConf = std::make_unique<TFOpenConf>(ctx_, this);
    FAbout = std::make_unique<TFAbout>(ctx_.messages, ctx_.workspace.root(), this);
    FSoftOptions = std::make_unique<TFSoftOptions>(ctx_, prompter_, *HTTP1, this);
    FSoftOptions->setChangeLanguage([this] { Change_Language(); });
    FParGen = std::make_unique<TFParGen>(ctx_, prompter_, this);
    FBootSer = std::make_unique<TFBootSer>(ctx_, prompter_, this);
    FBootTCP = std::make_unique<TFBootTCP>(ctx_, prompter_, this);
    FSimulator = std::make_unique<TFSimulator>(ctx_, prompter_, this);
    FModbus_TCP_Master_Set_Access = std::make_unique<TFModbus_TCP_Master_Set_Access>(ctx_, prompter_, this);
}

void TFMarvexeFirmWare::layOut()
{
    setWindowFrame(this, Qt::Window, WindowFrame::Fixed);
    setFixedSize(kClientWidth, kFirstRowTop + 5 * kRowStep + 152);

    L_SW_Code = makeSwCodeLabel(this);
    place(L_SW_Code, 10, 6, 150, 34);
    L_SW_Desc = makeSwDescLabel(this);
    place(L_SW_Desc, 10, 42, 380, 18);
    LL_Update = named<QLabel>(this, "LL_Update");
    place(LL_Update, 170, 14, 340, 18);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFMarvexeFirmWare::LL_UpdateLinkClick);

    auto makeSquare = [this](const char* name, const char* picture, int left) {
        auto* b = named<QToolButton>(this, name);
        place(b, left, 8, 50, 50);
        b->setIcon(marvexIcon(QString::fromLatin1(picture)));
        b->setIconSize(QSize(32, 32));
        connect(b, &QToolButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    Btn_Info = makeSquare("Btn_Info", "info", kClientWidth - 10 - 3 * 50 - 8);
    Btn_Opz = makeSquare("Btn_Opz", "options", kClientWidth - 10 - 2 * 50 - 4);
    Btn_Close = makeSquare("Btn_Close", "close", kClientWidth - 10 - 50);

    auto rowTop = [](int row) { return kFirstRowTop + row * kRowStep; };
    L_Begin = named<QLabel>(this, "L_Begin");
    place(L_Begin, 10, rowTop(0) + 10, 130, 18);
    Shape2 = named<QFrame>(this, "Shape2");
    Shape2->setFrameShape(QFrame::Box);
    place(Shape2, kButtonLeft, rowTop(0), kClientWidth - kButtonLeft - 10, 40);
    L_Name_Conf = named<QLabel>(Shape2, "L_Name_Conf");
    place(L_Name_Conf, 6, 3, kClientWidth - kButtonLeft - 22, 16);
    L_Name_Conf_L2 = named<QLabel>(Shape2, "L_Name_Conf_L2");
    place(L_Name_Conf_L2, 6, 20, kClientWidth - kButtonLeft - 22, 16);
    for (QLabel* l : {L_Name_Conf, L_Name_Conf_L2})
        l->setStyleSheet(QStringLiteral("color: #606060;"));

    L_Step[0] = nullptr;
    for (int i = 1; i <= 8; ++i) {
        L_Step[i] = named<QLabel>(this, QStringLiteral("L_Step_%1").arg(i).toLatin1().constData());
        QFont f = L_Step[i]->font();
        f.setBold(true);
        L_Step[i]->setFont(f);
        if (i <= 5)
            place(L_Step[i], 10, rowTop(i) + 10, 130, 18);
        else
            L_Step[i]->hide();
    }
    auto makeStep = [this](const char* name, int left, int top) {
        auto* b = named<QPushButton>(this, name);
        place(b, left, top, 170, 36);
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    Btn_New = makeStep("Btn_New", kButtonLeft, rowTop(1));
    Btn_Open = makeStep("Btn_Open", kButtonLeft + 170 + 10, rowTop(1));
    Btn_Prm_Gen = makeStep("Btn_Prm_Gen", kButtonLeft, rowTop(2));
    Btn_Set_Access = makeStep("Btn_Set_Access", kButtonLeft, rowTop(3));
    Btn_PROFIBUS_GSD = makeStep("Btn_PROFIBUS_GSD", kButtonLeft, rowTop(4));
    Btn_CreateBin = makeStep("Btn_CreateBin", kButtonLeft, rowTop(5));
    Btn_Simulator = makeStep("Btn_Simulator", kButtonLeft + 170 + 10, rowTop(5));

    L_Korvane =
        named<QLabel>(this, "L_Korvane",
                      QStringLiteral("<a href=\"home\">%1</a>").arg(QString::fromUtf8(ProductIdentity::kVendorDomain)));
    L_Korvane->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Korvane->setCursor(Qt::PointingHandCursor);
    place(L_Korvane, kClientWidth - 10 - 170, rowTop(5) + 10, 170, 18);
    connect(L_Korvane, &QLabel::linkActivated, this, &TFMarvexeFirmWare::L_KorvaneClick);

    Shape1 = named<QFrame>(this, "Shape1");
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    place(Shape1, 10, rowTop(5) + 51, 674, 1);
}

void TFMarvexeFirmWare::Set_Lang()
{
    L_Begin->setText(ctx_.msg(Msg::MainBegin));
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
    Btn_Prm_Gen->setToolTip(ctx_.msg(Msg::MainSetCommunicationHint));
    Btn_Set_Access->setToolTip(ctx_.msg(Msg::MainSetAccessHint));
    Btn_PROFIBUS_GSD->setToolTip(ctx_.msg(Msg::MainProfibusGsdHint));
    Btn_CreateBin->setToolTip(ctx_.msg(Msg::MainUpdateDeviceHint));
}

void TFMarvexeFirmWare::Change_Language()
{
    switchLanguage(ctx_.messages.language());
}

void TFMarvexeFirmWare::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        Set_Lang();
        // The box naming the open configuration speaks the new language at once.
        showActiveConfiguration();
    }
}

void TFMarvexeFirmWare::showActiveConfiguration()
{
    if (ctx_.configuration.isOpen()) {
        L_Name_Conf->setText(ctx_.msg(Msg::MainOpenedConfiguration));
        L_Name_Conf_L2->setText(ctx_.configuration.name);
    } else {
        L_Name_Conf->setText(ctx_.msg(Msg::MainNoConfiguration));
        L_Name_Conf_L2->setText(ctx_.msg(Msg::MainNoConfigurationHint));
    }
}

void TFMarvexeFirmWare::applyTimerRule()
{
    // Enabling a running timer does not restart it: the next check stays where it was.
    if (!ctx_.settings.updateTimerEnabled())
        Timer_Update->stop();
    else if (!Timer_Update->isActive())
        Timer_Update->start();
}

void TFMarvexeFirmWare::setHttpGetter(std::unique_ptr<HttpGetter> http)
{
    HTTP1 = std::move(http);
    FSoftOptions->setHttpGetter(*HTTP1);
}

void TFMarvexeFirmWare::Timer_UpdateTimer()
{
    Timer_Update->stop();
    if (FSoftOptions->Check_Version()) {
        LL_Update->setText(announcementLink(ctx_.msg(Msg::MainNewVersion)));
        LL_Update->show();
    } else {
        LL_Update->hide();
    }
    Timer_Update->setInterval(kLaterUpdateCheckMs);
    Timer_Update->start();
}

void TFMarvexeFirmWare::LL_UpdateLinkClick(const QString& link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void TFMarvexeFirmWare::Btn_Click(QObject* button)
{
    if (button == Btn_New) {
        Create_New_Project();
    } else if (button == Btn_Open) {
        Open_Project();
    } else if (button == Btn_Close) {
        close();
    } else if (button == Btn_Info) {
        FAbout->exec();
    } else if (button == Btn_Opz) {
        if (FSoftOptions->exec() == QDialog::Accepted) {
            saveSettingsReporting();
            applyTimerRule();
        }
    } else if (!ctx_.configuration.isOpen()) {
        prompter_.error(this, ctx_.msg(Msg::ProjectNotValid));
    } else if (button == Btn_Prm_Gen) {
        FParGen->exec();
    } else if (button == Btn_Set_Access) {
        FModbus_TCP_Master_Set_Access->exec();
    } else if (button == Btn_PROFIBUS_GSD) {
        Create_GSD_File(ctx_, prompter_, this);
    } else if (button == Btn_CreateBin) {
        Update_Device();
    } else if (button == Btn_Simulator) {
        Simulate();
    }
}

void TFMarvexeFirmWare::Create_New_Project()
{
    if (FNew_Project->exec() == QDialog::Accepted) {
        ctx_.settings.projectname = ctx_.configuration.name;
        showActiveConfiguration();
    }
}

void TFMarvexeFirmWare::Open_Project()
{
    if (FOpenConf->exec() != QDialog::Accepted)
        return;
    if (FOpenConf->chosenName().isEmpty()) {
        ctx_.configuration = ActiveConfiguration{};
    } else {
        // The list was read when the dialog opened: the folder may have gone since.
        Result<ActiveConfiguration> opened = openConfiguration(ctx_.workspace, FOpenConf->chosenName(), ctx_.messages);
        if (!opened) {
            prompter_.error(this, opened.error());
            return;
        }
        ctx_.configuration = std::move(opened).value();
    }
    ctx_.settings.projectname = ctx_.configuration.name;
    showActiveConfiguration();
}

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
    ctx_.settings.projectname = ctx_.configuration.name;
    return ctx_.settingsFile.save(ctx_.settings);
}

void TFMarvexeFirmWare::saveSettingsReporting()
{
    if (const Result<> saved = Save_Setting(); !saved)
        prompter_.error(this, withReason(ctx_.msg(Msg::SettingsNotSaved), saved.error()));
}

void TFMarvexeFirmWare::L_KorvaneClick()
{
    QDesktopServices::openUrl(homePageUrl());
}

void TFMarvexeFirmWare::closeEvent(QCloseEvent* event)
{
    if (saveOnClose_)
        saveSettingsReporting();
    event->accept();
}

} // namespace marvex
