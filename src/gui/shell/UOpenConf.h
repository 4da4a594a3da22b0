#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace marvex {

struct AppContext;

// Lists the existing configurations and returns the chosen name.
class TFOpenConf : public MarvexDialog {
    Q_OBJECT
public:
    TFOpenConf(AppContext& context, QWidget* parent = nullptr);
    void Set_Lang();
    void Load_Existing_Configuration();
    int Search_Open_Conf(const QString& name) const;

    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

    QStringList SL;
    // The name the dialog returns; kept from one showing to the next.
    QString Name_Conf;

public slots:
    void ListBox1Click();

protected:
    void FormShow() override;

private:
    AppContext& ctx_;
};

} // namespace marvex
