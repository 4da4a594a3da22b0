#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace marvex {

class MessageTable;

// The About box: the identity of the configurator, the workspace in use and the link to the
// maker's home page. The identity is fixed; the captions around it follow the language.
class TFAbout : public MarvexDialog {
    Q_OBJECT
public:
    // workspace: the folder that holds the configurations and settings (shown; none when empty).
    explicit TFAbout(const MessageTable& messages, const QString& workspace = QString(), QWidget* parent = nullptr);
    void Set_Lang() override;

private:
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* L_Workspace_Caption = nullptr; // in the captions' column
    QLabel* L_Workspace = nullptr;         // the folder, in the values' column
    QPushButton* LbButton1 = nullptr;

public slots:
    void Label4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;

private:
    const MessageTable& messages_;
    QString workspace_;
};

} // namespace marvex
