/*
 * Lets the user say which signal field each column of a foreign CSV file fills. setFile stores the
 * file and its layout, gives every column a table row with a choice, and then runs Set_Lang, which
 * works on those choices. Each change of a choice runs showForm, which reads the address form from
 * the kept bytes under the mapping the choices now give. Import passes that same mapping() to the
 * callback, and the step closes only when the callback returns true.
 */
#include "gui/signals/USignalColumns.h"

#include "core/shell/AppContext.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace marvex {

namespace {

// The values number the table's columns and also index the messages from SigMapHeading on, so both
// orders must stay equal. C_Count stays last because it is the column count.
enum ColumnsColumn : int { C_Column, C_Values, C_Field, C_Count };

// The value of "not used" in a field's choice; a field is its number.
constexpr int kNotUsed = -1;

} // namespace

TFSignalColumns::TFSignalColumns(AppContext& context, QWidget* parent)
    : MarvexDialog("TFSignalColumns", parent, WindowFrame::Sizeable)
    , ctx_(context)
{
    FormCreate();
}

void TFSignalColumns::FormCreate()
{
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    L_Intro = named<QLabel>(this, "L_Intro");
    L_Intro->setWordWrap(true);
    L_Intro->setContentsMargins(8, 8, 8, 4);
    layout->addWidget(L_Intro);

    G_Columns = named<QTableWidget>(this, "G_Columns");
    G_Columns->setColumnCount(C_Count);
    G_Columns->setSelectionMode(QAbstractItemView::NoSelection);
    G_Columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G_Columns->setWordWrap(false);
    G_Columns->verticalHeader()->hide();
    G_Columns->horizontalHeader()->setStretchLastSection(false);
    G_Columns->horizontalHeader()->setSectionResizeMode(C_Values, QHeaderView::Stretch);
    layout->addWidget(G_Columns, 1);

    L_Form = named<QLabel>(this, "L_Form");
    L_Form->setWordWrap(true);
    L_Form->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(L_Form);

    P_Button = named<QWidget>(this, "P_Button");
    P_Button->setFixedHeight(40);
    Btn_Import = named<QPushButton>(P_Button, "Btn_Import");
    Btn_Cancel = named<QPushButton>(P_Button, "Btn_Cancel");
    layout->addWidget(P_Button);
    connect(Btn_Import, &QPushButton::clicked, this, &TFSignalColumns::Btn_ImportClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Last, since it writes into the labels, table and buttons made above. No file is set yet, so
    // its loops over fields_ do nothing.
    Set_Lang();
}

void TFSignalColumns::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::SigMapCaption));
    L_Intro->setText(ctx_.msg(Msg::SigMapIntro).arg(QDir::toNativeSeparators(path_)));
    QStringList headings;
    for (int c = 0; c < C_Count; ++c)
        headings << ctx_.msg(Msg::SigMapHeading + c);
    G_Columns->setHorizontalHeaderLabels(headings);
    layOutButtonRow({
        {Btn_Import, ctx_.msg(Msg::SigMapImport), ctx_.msg(Msg::SigMapImportHint)},
        {Btn_Cancel, ctx_.msg(Msg::SigWinCancel), ctx_.msg(Msg::SigDlgCancelHint)},
    });
    // Field f sits at index f + 1 behind "not used", as fillColumns adds them. Only texts change,
    // so the choice made and the number stored with each item stay.
    for (QComboBox* box : fields_) {
        box->setItemText(0, ctx_.msg(Msg::SigMapNotUsed));
        for (int f = 0; f < kSignalFieldCount; ++f)
            box->setItemText(f + 1, ctx_.msg(Msg::SigWinHeading + f));
    }
    showForm();
    // The choices are as wide as their longest text in the language.
    int width = G_Columns->horizontalHeader()->sectionSizeHint(C_Field);
    for (const QComboBox* box : fields_)
        width = std::max(width, box->sizeHint().width());
    G_Columns->setColumnWidth(C_Field, width);
}

void TFSignalColumns::setFile(const QString& path, const QByteArray& bytes, const SignalCsvLayout& layout)
{
    path_ = path;
    bytes_ = bytes;
    layout_ = layout;
    // Before Set_Lang, which sizes the field column by the new choices and reads the address form
    // from them.
    fillColumns();
    Set_Lang();
    G_Columns->resizeColumnToContents(C_Column);
}

void TFSignalColumns::fillColumns()
{
    G_Columns->setRowCount(0); // the choices of the last file go with their rows
    G_Columns->setRowCount(int(layout_.columns.size()));
    // The old boxes belonged to the rows just removed, so their pointers must go before anything
    // walks fields_ again.
    fields_.clear();
    for (int r = 0; r < int(layout_.columns.size()); ++r) {
        const SignalCsvColumn& column = layout_.columns[std::size_t(r)];
        G_Columns->setItem(r, C_Column, new QTableWidgetItem(column.name));
        G_Columns->setItem(r, C_Values, new QTableWidgetItem(column.firstValues.join(QStringLiteral(" | "))));
        auto* box = named<QComboBox>(G_Columns, QStringLiteral("CB_Field%1").arg(r + 1).toLatin1().constData());
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->addItem(ctx_.msg(Msg::SigMapNotUsed), kNotUsed);
        for (int f = 0; f < kSignalFieldCount; ++f)
            box->addItem(ctx_.msg(Msg::SigWinHeading + f), f);
        // A proposal of field 2 selects index 3, as index 0 is "not used"; no proposal selects 0.
        box->setCurrentIndex(column.proposed ? int(*column.proposed) + 1 : 0);
        // Connected only once the items and the proposal are set, so filling a box does not run
        // showForm while fields_ still lacks it.
        connect(box, &QComboBox::currentIndexChanged, this, &TFSignalColumns::showForm);
        G_Columns->setCellWidget(r, C_Field, box);
        fields_.push_back(box);
    }
}

// Gives one entry per file column in row order, nullopt for "not used", so entry r belongs to
// layout_.columns[r].
SignalColumnMapping TFSignalColumns::mapping() const
{
    std::vector<std::optional<SignalField>> fields;
    for (const QComboBox* box : fields_) {
        const int f = box->currentData().toInt();
        fields.push_back(f == kNotUsed ? std::nullopt : std::optional(SignalField(f)));
    }
    return signalColumnMapping(layout_.columns, fields);
}

void TFSignalColumns::showForm()
{
    const std::optional<SignalAddressForm> form = signalCsvAddressForm(bytes_, mapping(), ctx_.messages);
    if (!form)
        L_Form->setText(ctx_.msg(Msg::SigMapFormUnknown));
    else
        L_Form->setText(
            ctx_.msg(Msg::SigMapForm)
                .arg(ctx_.msg(*form == SignalAddressForm::RegisterNumber ? Msg::SignalAddressesRegisterNumbers
                                                                         : Msg::SignalAddressesProtocol)));
}

// With no callback set, or when it returns false, the step stays open with its choices, and the
// user can change them and try again.
void TFSignalColumns::Btn_ImportClick()
{
    if (import_ && import_(mapping()))
        accept();
}

} // namespace marvex
