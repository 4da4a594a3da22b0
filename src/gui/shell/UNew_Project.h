#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace marvex {

struct AppContext;

// Creates a new, empty configuration and makes it the active one.
class TFNew_Project : public MarvexDialog {
    Q_OBJECT
public:
    TFNew_Project(AppContext& context, QWidget* parent = nullptr);
    void Set_Lang();

    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QWidget* P_Button;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

public slots:
    void Btn_OKClick();

protected:
    void FormShow() override;

private:
    AppContext& ctx_;
};

} // namespace marvex
