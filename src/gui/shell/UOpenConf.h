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
    void Set_Lang() override;
    void Load_Existing_Configuration();
    int Search_Open_Conf(const QString& name) const;
    // The name the dialog returns; kept from one showing to the next.
    const QString& chosenName() const { return Name_Conf; }

private:
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    QStringList SL;
    QString Name_Conf;

public slots:
    void ListBox1Click();

protected:
    void FormShow() override;

private:
    AppContext& ctx_;
};

} // namespace marvex
