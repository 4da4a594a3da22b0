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

    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label3;
    QLabel* Label10;
    QLabel* Label8;
    QLabel* Label12;
    QLabel* Label4;
    QPushButton* LbButton1;

public slots:
    void Label4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormShow() override;

private:
    const MessageTable& messages_;
};

} // namespace marvex
