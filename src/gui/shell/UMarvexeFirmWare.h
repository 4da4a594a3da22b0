#pragma once
#include "core/image/USaveBincc.h"
#include "core/shell/MainMenus.h"
#include "foundation/Result.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace marvex {

class Prompter;

struct AppContext;
class HttpGetter;
class TFAbout;
class TFNew_Project;
class TFOpenConf;
class TFSoftOptions;
class TFParGen;
class TFModbus_TCP_Master_Set_Access;
class TFBootSer;
class TFBootTCP;
class TFSimulator;

// The main window: leads through the numbered steps on the active configuration.
class TFMarvexeFirmWare : public QWidget {
    Q_OBJECT
public:
    // Shows the context as start-up left it (MarvexApplication starts up first) and creates
    // every other window, each once for the whole run.
    explicit TFMarvexeFirmWare(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFMarvexeFirmWare() override;

    void Set_Lang();
    void Change_Language();
    // Writes Marvex.xml, unless start-up left it protected (SettingsFile).
    Result<> Save_Setting();
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    // Opens the simulator on the active configuration's image (the builder's error otherwise).
    void Simulate();
    // When false, closing does not write the settings (the smoke start).
    void setSaveOnClose(bool save) { saveOnClose_ = save; }
    // Replaces the client of the version query.
    void setHttpGetter(std::unique_ptr<HttpGetter> http);
    // Opens the named configuration of the recent list; one that is no longer in PROJECTS is
    // taken off the list, and the user is told so.
    void Open_Recent(const QString& name);
    // Opens the manual shipped with the program (manualCandidates) with the system's viewer.
    void Open_Manual();
    // Where the program looks for its manual (the executable's folder unless set).
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    // To be called after ctx_.configuration changed outside this window (opened, renamed,
    // deleted, closed): the caption, the recent list and the steps that need one follow.
    void Active_Configuration_Changed();
    // Connects a command of the menus that a feature brings (MenuItem::connectedLater): its
    // item shows, and is enabled whenever the configuration it needs is open.
    void connectMenuCommand(MenuCommand command, std::function<void()> run);

private:
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* LL_Update = nullptr;
    QToolButton* Btn_Info = nullptr;
    QToolButton* Btn_Opz = nullptr;
    QToolButton* Btn_Close = nullptr;
    QLabel* L_Begin = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* L_Step[9]{}; // L_Step_1 .. L_Step_8 at 1..8
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_Set_Access = nullptr;
    QPushButton* Btn_PROFIBUS_GSD = nullptr;
    QPushButton* Btn_CreateBin = nullptr;
    QPushButton* Btn_Simulator = nullptr;
    QLabel* L_Korvane = nullptr;
    QFrame* Shape1 = nullptr;
    QTimer* Timer_Update = nullptr;
    QMenuBar* Menu_Bar = nullptr;
    QWidget* P_Steps = nullptr;
    QMenu* M_Recent = nullptr;
    // The item of each command of mainMenus(), with what runs it when a feature connects it.
    struct CommandAction {
        QAction* action = nullptr;
        const MenuItem* item = nullptr;
        std::function<void()> run;
    };
    std::map<MenuCommand, CommandAction> commands_;

    // The client of the version query. Declared before the windows that use it, so that it
    // is destroyed after them.
    std::unique_ptr<HttpGetter> HTTP1;

    // The other windows, created once at start-up; children of this window for their
    // modality, owned here so that they are destroyed before HTTP1.
    std::unique_ptr<TFNew_Project> FNew_Project;
    std::unique_ptr<TFOpenConf> FOpenConf;
    std::unique_ptr<TFAbout> FAbout;
    std::unique_ptr<TFSoftOptions> FSoftOptions;
    std::unique_ptr<TFParGen> FParGen;
    std::unique_ptr<TFModbus_TCP_Master_Set_Access> FModbus_TCP_Master_Set_Access;
    std::unique_ptr<TFBootSer> FBootSer;
    std::unique_ptr<TFBootTCP> FBootTCP;
    std::unique_ptr<TFSimulator> FSimulator;

public slots:
    void Btn_Click(QObject* button);
    void L_KorvaneClick();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick(const QString& link);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The language switch (switchLanguage): the window's texts follow.
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void layOut();
    // The menu bar from mainMenus(), with the shortcuts.
    void makeMenus();
    // The steps in the client area below the menu bar, whose height follows its texts.
    void placeBelowMenus();
    void runCommand(MenuCommand command);
    void fillRecentMenu();
    void showActiveConfiguration();
    void applyTimerRule();
    // Save_Setting, with an error box when Marvex.xml cannot be written.
    void saveSettingsReporting();
    void Show_Update_Dialog(DeviceImage::Layout layout);

    AppContext& ctx_;
    Prompter& prompter_;
    bool saveOnClose_ = true;
    QString programFolder_;
};

} // namespace marvex
