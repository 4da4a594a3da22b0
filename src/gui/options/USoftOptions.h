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

struct AppContext;
class HttpGetter;

// The software options: the language of the texts, internet access and the version check,
// and two behaviours of the request tables.
class TFSoftOptions : public MarvexDialog {
    Q_OBJECT
public:
    TFSoftOptions(AppContext& context, HttpGetter& http, QWidget* parent = nullptr);

    void Set_Lang();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Update_CheckBox();
    bool Check_Version();
    static int Conv_Version(const QString& Ver_str);

    // The client of the version query (the main window's).
    void setHttpGetter(HttpGetter& http) { http_ = &http; }
    // Re-applies the texts of every window after a language switch; the main window sets it
    // to its Change_Language. Without it only this dialog's texts are re-applied.
    std::function<void()> changeLanguage;

    QWidget* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QLabel* L_Sel_Lang;
    QLabel* I_L[7]; // I_L1 .. I_L6 at 1..6
    QLabel* L_L[7]; // L_L1 .. L_L6 at 1..6
    QLabel* L_Page_Lang;
    QPushButton* Btn_Prev;
    QPushButton* Btn_Next;
    QWidget* TS_Con_Options;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    QPushButton* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QWidget* TS_Soft_Settings;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;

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
    HttpGetter* http_;
};

} // namespace marvex
