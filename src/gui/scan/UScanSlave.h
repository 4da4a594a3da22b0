#pragma once
// Scan Slave, opened from Set Access: a slave of the configuration's lists (or one typed) scanned
// with reads only (SlaveScanner), its progress with the time left, Stop at any moment, the
// readable ranges and holes found, Export CSV and Add as rows (which Set Access applies to its
// read list as one edit).
#include "gui/common/MarvexDialog.h"
#include "core/scan/SlaveScanner.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace marvex {

class Prompter;
struct AppContext;

class TFScanSlave : public MarvexDialog {
    Q_OBJECT
public:
    TFScanSlave(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFScanSlave() override;

    // The slaves offered, "A.B.C.D:PORT" each; the first is chosen.
    void setSlaves(const QStringList& slaves);
    void Set_Lang() override;

    // Asks for the CSV file to write, proposing the file given; an empty text cancels. Qt's
    // save dialog by default; tests answer with a file of their own.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Add as rows: what the caller does with the result (Set Access: one edit of its read list).
    std::function<void(const ScanResult&)> addRows;
    // Add as signals: the same for the signal list (Set Access: the Signals window, one edit).
    std::function<void(const ScanResult&)> addSignals;

    bool scanning() const;
    // The result of the last scan; nullptr before the first.
    const ScanResult* result() const;

public slots:
    void Btn_StartClick();
    void Btn_StopClick();
    void Btn_ExportClick();
    void Btn_AddRowsClick();
    void Btn_AddSignalsClick();
    // Closing stops a scan that runs.
    void reject() override;

private:
    void FormCreate();
    void progressed(const ScanProgress& progress);
    void finished(ScanEnd end);
    void showResult();
    void updateButtons();

    AppContext& ctx_;
    Prompter& prompter_;
    FileChooser chooseFile_;
    std::unique_ptr<SlaveScanner> scanner_;

    QLabel* L_Slave = nullptr;
    QComboBox* CB_Slave = nullptr;
    QLabel* L_Units = nullptr;
    QSpinBox* E_FirstUnit = nullptr;
    QSpinBox* E_LastUnit = nullptr;
    QLabel* L_Addresses = nullptr;
    QSpinBox* E_First = nullptr;
    QSpinBox* E_Last = nullptr;
    QCheckBox* CK_Coils = nullptr;
    QCheckBox* CK_Discrete = nullptr;
    QCheckBox* CK_Holding = nullptr;
    QCheckBox* CK_Input = nullptr;
    QLabel* L_Rate = nullptr;
    QSpinBox* E_Rate = nullptr;
    QLabel* L_Timeout = nullptr;
    QSpinBox* E_Timeout = nullptr;
    QProgressBar* PB_Progress = nullptr;
    QLabel* L_Progress = nullptr;
    QLabel* L_Identification = nullptr;
    QTableWidget* TW_Result = nullptr;
    QPushButton* Btn_Start = nullptr;
    QPushButton* Btn_Stop = nullptr;
    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_AddRows = nullptr;
    QPushButton* Btn_AddSignals = nullptr;
    QPushButton* Btn_Close = nullptr;
};

} // namespace marvex
