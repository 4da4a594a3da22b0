/*
 * Declares the name dialog behind a new configuration. It keeps references to the context and the
 * prompter, so both must outlive it, and a caller finds the result in the context instead of
 * asking the dialog for it.
 */
#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace marvex {

class Prompter;

struct AppContext;

// Creates a new, empty configuration and makes it the active one.
class TFNew_Project : public MarvexDialog {
    Q_OBJECT
public:
    TFNew_Project(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    void Set_Lang() override;

private:
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public slots:
    void Btn_OKClick();

protected:
    void FormShow() override;

private:
    AppContext& ctx_;
    Prompter& prompter_;
};

} // namespace marvex
