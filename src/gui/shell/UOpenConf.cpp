/*
 * Lets the user pick one existing configuration by name. FormShow reads the list afresh, fills the
 * list box and preselects a row; from then on a selection change goes through ListBox1Click into
 * Name_Conf, which chosenName returns. The dialog writes nothing to the context, so opening the
 * chosen configuration is left to the caller.
 */
#include "gui/shell/UOpenConf.h"

#include "core/shell/AppContext.h"
#include "core/shell/Configurations.h"
#include "gui/common/GuiWidgets.h"

#include <QGridLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace marvex {

TFOpenConf::TFOpenConf(AppContext& context, QWidget* parent)
    : MarvexDialog("TFOpenConf", parent, WindowFrame::Sizeable)
    , ctx_(context)
{
    resize(377, 351);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    addTitleBand(377);
    P_Title->setFixedHeight(69);
    layout->addWidget(P_Title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    Label1 = named<QLabel>(this, "Label1");
    body->addWidget(Label1);
    ListBox1 = named<QListWidget>(this, "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = named<QPushButton>(this, "Btn_OK");
    Btn_Cancel = named<QPushButton>(this, "Btn_Cancel");
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TFOpenConf::ListBox1Click);
    // The first press of a double click has already selected the row, so Name_Conf holds its name
    // before the dialog accepts.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::OpenConfigurationCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::OpenConfigurationDescription));
    Label1->setText(ctx_.msg(Msg::OpenConfigurationList));
    ListBox1->setToolTip(ctx_.msg(Msg::OpenConfigurationListHint));
    Btn_OK->setText(ctx_.msg(Msg::OpenConfigurationOk));
    Btn_OK->setToolTip(ctx_.msg(Msg::OpenConfigurationOkHint));
    Btn_Cancel->setText(ctx_.msg(Msg::OpenConfigurationCancel));
    Btn_Cancel->setToolTip(ctx_.msg(Msg::OpenConfigurationCancelHint));
}

void TFOpenConf::Load_Existing_Configuration()
{
    SL = listConfigurations(ctx_.workspace);
}

int TFOpenConf::Search_Open_Conf(const QString& name) const
{
    return searchConfiguration(SL, name);
}

void TFOpenConf::FormShow()
{
    Load_Existing_Configuration();
    // Clearing and refilling must not reach ListBox1Click. The blocker lasts to the end of the
    // method, so it also silences setCurrentRow, which is why Name_Conf is assigned by hand below.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(SL);
    const QString current = ctx_.configuration.isOpen() ? ctx_.configuration.name : QString();
    int index = Search_Open_Conf(current);
    // A negative index from the search falls back to the first row; with an empty list it stays
    // negative and SL.at is not reached.
    if (index < 0 && !SL.isEmpty())
        index = 0;
    if (index >= 0) {
        ListBox1->setCurrentRow(index);
        Name_Conf = SL.at(index);
    }
}

void TFOpenConf::ListBox1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    // In single selection mode Ctrl+click can deselect a row that stays current; the last chosen
    // name is then kept.
    if (item && item->isSelected())
        Name_Conf = item->text();
}

} // namespace marvex
