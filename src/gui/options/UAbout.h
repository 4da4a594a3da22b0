#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>

class QLabel;
class QPushButton;

namespace marvex {

class MessageTable;

// The About box: the identity of the configurator and the link to the maker's home page. The
// identity is fixed; the captions around it follow the language.
class TFAbout : public MarvexDialog {
    Q_OBJECT
public:
    explicit TFAbout(const MessageTable& messages, QWidget* parent = nullptr);
    void Set_Lang();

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
    QPushButton* LbButton1 = nullptr;

public slots:
    void Label4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;

private:
    const MessageTable& messages_;
};

} // namespace marvex
