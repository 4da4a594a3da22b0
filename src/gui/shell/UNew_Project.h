#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace marvex {

struct AppContext;

// Creates a new, empty configuration and makes it the active one.
class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    TFNew_Project(AppContext& context, QWidget* parent = nullptr);
    void Set_Lang();

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QWidget* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

public slots:
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
    void FormShow();

private:
    AppContext& ctx_;
};

} // namespace marvex
