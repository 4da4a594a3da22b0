/*
 * Builds the two template dialogs on one base, which makes the form area, the button row and the
 * handling of OK. The caller fills a step with setSlaves or setTemplates, sets the action and then
 * shows it. The action reads the inputs back through the getters, and the step closes only when it
 * returns true. The inputs are handed over as entered, so checking them is the action's work.
 */
#include "gui/signals/USignalTemplates.h"

#include "core/shell/AppContext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace marvex {

// Sets no texts: the rows of the form do not exist yet, and a virtual call from here would not
// reach the derived Set_Lang. Each derived constructor calls it after its last addRow.
TemplateStep::TemplateStep(const char* objectName, AppContext& context, QWidget* parent)
    : MarvexDialog(objectName, parent, WindowFrame::Sizeable)
    , ctx_(context)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    P_Form = named<QWidget>(this, "P_Form");
    auto* form = new QFormLayout(P_Form);
    form->setContentsMargins(12, 12, 12, 6);
    layout->addWidget(P_Form, 1);
    P_Button = named<QWidget>(this, "P_Button");
    P_Button->setFixedHeight(40);
    Btn_OK = named<QPushButton>(P_Button, "Btn_OK");
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    layout->addWidget(P_Button);
    connect(Btn_OK, &QPushButton::clicked, this, &TemplateStep::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The buddy lets a mnemonic in the label move the focus to the control. The cast relies on the
// constructor having given P_Form a QFormLayout.
void TemplateStep::addRow(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    static_cast<QFormLayout*>(P_Form->layout())->addRow(label, control);
}

void TemplateStep::setButtonTexts(Msg ok, Msg okHint)
{
    layOutButtonRow({
        {Btn_OK, ctx_.msg(ok), ctx_.msg(okHint)},
        {Btn_Cancel, ctx_.msg(Msg::SigWinCancel), ctx_.msg(Msg::SigDlgCancelHint)},
    });
}

void TemplateStep::Btn_OKClick()
{
    if (action_ && action_())
        accept();
}

TFTemplateSave::TFTemplateSave(AppContext& context, QWidget* parent)
    : TemplateStep("TFTemplateSave", context, parent)
{
    resize(420, 150);
    E_Name = addRow<QLineEdit>(L_Name, "L_Name", "E_Name");
    CB_Slave = addRow<QComboBox>(L_Slave, "L_Slave", "CB_Slave");
    Set_Lang();
}

void TFTemplateSave::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::SigTplSaveCaption));
    L_Name->setText(ctx_.msg(Msg::SigTplName));
    L_Slave->setText(ctx_.msg(Msg::SigTplSlave));
    setButtonTexts(Msg::SigTplSave, Msg::SigTplSaveHint);
}

// proposed is an index into slaves, and slave() later returns an index into the same list, so the
// caller must keep its own list in this order. The name field keeps its text.
void TFTemplateSave::setSlaves(const QStringList& slaves, int proposed)
{
    CB_Slave->clear();
    CB_Slave->addItems(slaves);
    CB_Slave->setCurrentIndex(proposed);
    E_Name->setFocus();
}

QString TFTemplateSave::name() const
{
    return E_Name->text();
}

int TFTemplateSave::slave() const
{
    return CB_Slave->currentIndex();
}

TFTemplateApply::TFTemplateApply(AppContext& context, QWidget* parent)
    : TemplateStep("TFTemplateApply", context, parent)
{
    resize(420, 300);
    LB_Templates = addRow<QListWidget>(L_Templates, "L_Templates", "LB_Templates");
    E_Slave = addRow<QLineEdit>(L_Slave, "L_Slave", "E_Slave");
    E_Unit = addRow<QLineEdit>(L_Unit, "L_Unit", "E_Unit");
    Set_Lang();
}

void TFTemplateApply::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::SigTplApplyCaption));
    L_Templates->setText(ctx_.msg(Msg::SigTplTemplates));
    L_Slave->setText(ctx_.msg(Msg::SigTplSlave));
    L_Unit->setText(ctx_.msg(Msg::SigTplUnit));
    setButtonTexts(Msg::SigTplApply, Msg::SigTplApplyHint);
}

void TFTemplateApply::setTemplates(const QStringList& names, const QString& slave, const QString& unit)
{
    // Read before clear() drops the selection, so the template picked last time is picked again by
    // name. With "c" chosen and the names now "a", "c", row 1 is selected; a name that is gone
    // falls back to row 0.
    const QString chosen = templateName();
    LB_Templates->clear();
    LB_Templates->addItems(names);
    const qsizetype again = names.indexOf(chosen);
    LB_Templates->setCurrentRow(again >= 0 ? int(again) : 0);
    E_Slave->setText(slave);
    E_Unit->setText(unit);
    LB_Templates->setFocus();
}

// A list without a current item gives an empty string, which the caller takes as no template
// chosen.
QString TFTemplateApply::templateName() const
{
    const QListWidgetItem* item = LB_Templates->currentItem();
    return item ? item->text() : QString();
}

QString TFTemplateApply::slave() const
{
    return E_Slave->text();
}

QString TFTemplateApply::unit() const
{
    return E_Unit->text();
}

} // namespace marvex
