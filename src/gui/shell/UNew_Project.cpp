/*
 * Takes the name of a new configuration and has createConfiguration set it up in the workspace.
 * FormShow empties the name field, OK and Enter both run Btn_OKClick, and the dialog closes as
 * accepted only once the context holds the new configuration. Cancel leaves the context as it was.
 */
#include "gui/shell/UNew_Project.h"

#include "core/shell/AppContext.h"
#include "core/shell/Configurations.h"
#include "gui/common/GuiWidgets.h"
#include "foundation/Prompter.h"

#include <QLineEdit>

namespace marvex {

TFNew_Project::TFNew_Project(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFNew_Project", parent)
    , ctx_(context)
    , prompter_(prompter)
{
    setFixedClientSize(331, 162);
    addTitleBand(331);

    Label1 = named<QLabel>(this, "Label1");
    place(Label1, 8, 76, 315, 16);
    E_New_Proj = named<QLineEdit>(this, "E_New_Proj");
    place(E_New_Proj, 8, 94, 315, 22);

    P_Button = named<QWidget>(this, "P_Button");
    place(P_Button, 0, 122, 331, 40);
    Btn_OK = named<QPushButton>(P_Button, "Btn_OK");
    place(Btn_OK, 150, 7, 85, 26);
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    place(Btn_Cancel, 240, 7, 85, 26);

    // Without auto-default, Enter in the name field presses neither button by itself, so the
    // returnPressed connection below is its one path and Btn_OKClick runs once.
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the name field does what OK does.
    connect(E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    Set_Lang();
}

void TFNew_Project::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::NewConfigurationCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::NewConfigurationDescription));
    Label1->setText(ctx_.msg(Msg::NewConfigurationName));
    E_New_Proj->setToolTip(ctx_.msg(Msg::NewConfigurationNameHint));
    Btn_OK->setText(ctx_.msg(Msg::NewConfigurationOk));
    Btn_OK->setToolTip(ctx_.msg(Msg::NewConfigurationOkHint));
    Btn_Cancel->setText(ctx_.msg(Msg::NewConfigurationCancel));
    Btn_Cancel->setToolTip(ctx_.msg(Msg::NewConfigurationCancelHint));
}

void TFNew_Project::FormShow()
{
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick()
{
    const QString name = E_New_Proj->text();
    const Expected<QString, Msg> created = createConfiguration(ctx_.workspace, name);
    // A failed creation leaves the dialog open with the typed name still in the field, and the
    // context has not been touched yet.
    if (!created) {
        prompter_.error(this, ctx_.msg(created.error()));
        return;
    }
    // The name and the value createConfiguration returned go in together, and the settings take
    // the same name, so both describe one configuration before accept() closes the dialog.
    ctx_.configuration = ActiveConfiguration{name, *created};
    ctx_.settings.projectname = name;
    accept();
}

} // namespace marvex
