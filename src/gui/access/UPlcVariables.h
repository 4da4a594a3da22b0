#pragma once
// PLC Variables, opened from Set Access: the variable list of both PROFIBUS areas for the PLC
// programming tool, from the lists as Set Access shows them. The user sets the base address of
// each area and the format, sees the first lines of the file and saves it.
#include "gui/common/MarvexDialog.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/plc/PlcFiles.h"

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace marvex {

class Prompter;
struct AppContext;

class TFPlcVariables : public MarvexDialog {
    Q_OBJECT
public:
    TFPlcVariables(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // The lists the variables come from, checked by Set Access, the configuration's signals,
    // and whether the lists differ from the stored sdo.xml; runs before each showing.
    void setLists(const RequestTable& read, const RequestTable& write, const SignalList& signalList,
                  const AccessParameters& params, bool unsavedChanges);

    void Set_Lang() override;

    // Asks for the file to save under, proposing the file given (in the configuration's folder)
    // with the filter given; an empty text cancels. The window's own is Qt's save dialog;
    // tests answer with a file of their own.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

public slots:
    void Btn_SaveClick();

protected:
    void FormShow() override;

private:
    void FormCreate();
    PlcFormat format() const;
    PlcBases bases() const;
    // The variables for the format and bases chosen, and the preview of their file.
    void refresh();

    AppContext& ctx_;
    Prompter& prompter_;
    FileChooser chooseFile_;

    QLabel* L_InputBase = nullptr;
    QSpinBox* E_InputBase = nullptr;
    QLabel* L_OutputBase = nullptr;
    QSpinBox* E_OutputBase = nullptr;
    QLabel* L_Format = nullptr;
    QComboBox* CB_Format = nullptr;
    QLabel* L_Notes = nullptr;
    QLabel* L_Preview = nullptr;
    QPlainTextEdit* M_Preview = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Close = nullptr;

    RequestTable read_{SdoList::Read};
    RequestTable write_{SdoList::Write};
    SignalList signalList_;
    AccessParameters params_;
    bool unsaved_ = false;
    // The variables of the last refresh; empty with the reason when the lists were refused.
    std::optional<PlcVariableList> variables_;
    QString refusal_;
};

} // namespace marvex
