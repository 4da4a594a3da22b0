#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace marvex {

class Prompter;

struct AppContext;
class HttpGetter;

// The software options: the language of the texts, internet access and the version check,
// and two behaviours of the request tables.
class TFSoftOptions : public MarvexDialog {
    Q_OBJECT
public:
    TFSoftOptions(AppContext& context, Prompter& prompter, HttpGetter& http, QWidget* parent = nullptr);

    void Set_Lang() override;
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Update_CheckBox();
    bool Check_Version();
    static int Conv_Version(const QString& Ver_str);

    // The client of the version query (the main window's).
    void setHttpGetter(HttpGetter& http) { http_ = &http; }
    // Re-applies the texts of every window after a language switch; the main window sets it
    // to its Change_Language. Without it only this dialog's texts are re-applied.
    void setChangeLanguage(std::function<void()> apply) { changeLanguage_ = std::move(apply); }

private:
    QWidget* P_Button = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    QLabel* I_L[7]{}; // I_L1 .. I_L6 at 1..6
    QLabel* L_L[7]{}; // L_L1 .. L_L6 at 1..6
    QLabel* L_Page_Lang = nullptr;
    QPushButton* Btn_Prev = nullptr;
    QPushButton* Btn_Next = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QWidget* TS_Soft_Settings = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;

    int Show_Page = 1;
    QStringList SL_Languages;
    QString Language_In_Use;

public slots:
    void LangClick(int slot);
    void Btn_NextClick(QObject* button);
    void CB_En_ConClick();
    void Btn_OKClick();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;

private:
    void FormCreate();

    AppContext& ctx_;
    Prompter& prompter_;
    HttpGetter* http_ = nullptr;
    std::function<void()> changeLanguage_;
};

} // namespace marvex
