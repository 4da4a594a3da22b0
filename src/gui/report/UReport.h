#pragma once
// The commissioning record step of the main window: the PDF file to write and, when wanted, a
// run of the simulator (the JSON of simulate --json) to add. Write gathers the record and lays
// it out through the core (core/report); every refusal goes to the Prompter, and the step stays
// open for another try.
#include "gui/common/MarvexDialog.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace marvex {

struct AppContext;
class Prompter;

// Asks for a file: a PDF file to save (save true) or a run file to open, starting in folder,
// with the filter; empty when the user cancelled.
using ReportFileChooser =
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter, bool save)>;
ReportFileChooser reportFileDialog();

class TFReport : public MarvexDialog {
    Q_OBJECT
public:
    TFReport(AppContext& context, Prompter& prompter, QWidget* parent = nullptr,
             ReportFileChooser chooseFile = reportFileDialog());
    void Set_Lang() override;

public slots:
    void Btn_OKClick();
    void Btn_BrowseFileClick();
    void Btn_BrowseRunClick();

protected:
    void FormShow() override;

private:
    AppContext& ctx_;
    Prompter& prompter_;
    ReportFileChooser chooseFile_;
    QLabel* L_File = nullptr;
    QLineEdit* E_File = nullptr;
    QPushButton* Btn_BrowseFile = nullptr;
    QLabel* L_Run = nullptr;
    QLineEdit* E_Run = nullptr;
    QPushButton* Btn_BrowseRun = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

// What the main window's Report... runs on the open configuration: the step, modal.
void openCommissioningRecord(AppContext& context, Prompter& prompter, QWidget* parent);

} // namespace marvex
