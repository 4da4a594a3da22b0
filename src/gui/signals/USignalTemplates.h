#pragma once
// The two small steps of device templates in the Signals window. Save Template asks for the
// template's name and the slave whose signals it keeps (from the slaves of the list); Apply
// Template for one of the workspace's templates, the slave (A.B.C.D or A.B.C.D:PORT) and the
// unit it goes to. Each hands what was given to the Signals window, which acts through the core
// and keeps the step open when it refuses; Cancel changes nothing.
#include "gui/common/MarvexDialog.h"
#include "core/lang/MessageIds.h"

#include <QLabel>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace marvex {

struct AppContext;

// What both steps share: the form above the button row of OK and Cancel, and the action OK runs.
class TemplateStep : public MarvexDialog {
    Q_OBJECT
public:
    // Called by OK; true when it was done, and the step closes.
    using Action = std::function<bool()>;
    void setAction(Action action) { action_ = std::move(action); }

public slots:
    void Btn_OKClick();

protected:
    TemplateStep(const char* objectName, AppContext& context, QWidget* parent);
    // A label and its control of type W, named as given, as the next row of the form.
    template <typename W>
    W* addRow(QLabel*& label, const char* labelName, const char* controlName)
    {
        label = named<QLabel>(P_Form, labelName);
        auto* control = named<W>(P_Form, controlName);
        addRow(label, control);
        return control;
    }
    void addRow(QLabel* label, QWidget* control);
    void setButtonTexts(Msg ok, Msg okHint);

    AppContext& ctx_;
    QWidget* P_Form = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    Action action_;
};

class TFTemplateSave : public TemplateStep {
    Q_OBJECT
public:
    explicit TFTemplateSave(AppContext& context, QWidget* parent = nullptr);

    // The slaves to choose from, as the Slave field shows them, and the one proposed.
    void setSlaves(const QStringList& slaves, int proposed);
    QString name() const;
    int slave() const; // the index into the slaves given

    void Set_Lang() override;

private:
    QLabel* L_Name = nullptr;
    QLineEdit* E_Name = nullptr;
    QLabel* L_Slave = nullptr;
    QComboBox* CB_Slave = nullptr;
};

class TFTemplateApply : public TemplateStep {
    Q_OBJECT
public:
    explicit TFTemplateApply(AppContext& context, QWidget* parent = nullptr);

    // The templates to choose from, and the slave and unit proposed.
    void setTemplates(const QStringList& names, const QString& slave, const QString& unit);
    // The template chosen; empty when none is.
    QString templateName() const;
    QString slave() const;
    QString unit() const;

    void Set_Lang() override;

private:
    QLabel* L_Templates = nullptr;
    QListWidget* LB_Templates = nullptr;
    QLabel* L_Slave = nullptr;
    QLineEdit* E_Slave = nullptr;
    QLabel* L_Unit = nullptr;
    QLineEdit* E_Unit = nullptr;
};

} // namespace marvex
