#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>

class QLabel;
class QPushButton;

namespace marvex {

// The About box: the identity of the configurator and the link to the maker's home page.
// Its texts are fixed and do not change with the language.
class TFAbout : public MarvexDialog {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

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
};

} // namespace marvex
