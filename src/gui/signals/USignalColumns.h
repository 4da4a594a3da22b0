#pragma once
// The step of a CSV import whose header is not Marvex's own: each column of the file, its
// header and its first values, with the field of a signal it fills or "not used", proposed
// where the header names a field, and the form its addresses are read in under that choice.
// Import hands the mapping to the Signals window, which imports through the core and keeps the
// step open when the file is refused; Cancel changes nothing.
#include "gui/common/MarvexDialog.h"
#include "core/signals/SignalCsv.h"

#include <QByteArray>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace marvex {

struct AppContext;

class TFSignalColumns : public MarvexDialog {
    Q_OBJECT
public:
    explicit TFSignalColumns(AppContext& context, QWidget* parent = nullptr);

    // The file the step maps: its name, its bytes and its columns; each column's choice starts
    // at its proposal. Runs before each showing.
    void setFile(const QString& path, const QByteArray& bytes, const SignalCsvLayout& layout);
    // The mapping of the choices, every column named.
    SignalColumnMapping mapping() const;

    // Called by Import with the mapping; true when the import was taken, and the step closes.
    using Import = std::function<bool(const SignalColumnMapping&)>;
    void setImport(Import import) { import_ = std::move(import); }

    void Set_Lang() override;

public slots:
    void Btn_ImportClick();

private:
    void FormCreate();
    // The columns in the table, each with its choice of field.
    void fillColumns();
    // The form of the addresses under the choices.
    void showForm();

    AppContext& ctx_;
    Import import_;
    QString path_;
    QByteArray bytes_;
    SignalCsvLayout layout_;
    std::vector<QComboBox*> fields_;

    QLabel* L_Intro = nullptr;
    QTableWidget* G_Columns = nullptr;
    QLabel* L_Form = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_Import = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};

} // namespace marvex
