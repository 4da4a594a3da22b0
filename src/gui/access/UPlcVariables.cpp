/*
 * Turns the two request lists into a PLC variable file with base addresses and a format of the
 * user's choice. The lists have to arrive through setLists before the window is shown; FormShow
 * then fits the address ranges to them and calls refresh. Each change of a base or of the format
 * runs refresh again, which leaves either a variable list or the reason for its refusal.
 * Btn_SaveClick writes the list of the last refresh, so preview and file share the same variables.
 */
#include "gui/access/UPlcVariables.h"

#include "core/shell/AppContext.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Prompter.h"

#include <QComboBox>
#include <QDir>
#include "gui/common/FileDialogs.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The lines of the file the preview shows.
constexpr int kPreviewLines = 40;

struct FormatEntry {
    PlcFormat format;
    Msg name;
};
// The order here is the order in the format box, and the first available entry is the initial
// choice. The names are message ids, so the box can be filled again in another language.
constexpr FormatEntry kFormats[] = {
    {PlcFormat::PlcOpen, Msg::PlcFormatPlcopen},
    {PlcFormat::StructuredText, Msg::PlcFormatSt},
    {PlcFormat::TagsXlsx, Msg::PlcFormatXlsx},
    {PlcFormat::TagsCsv, Msg::PlcFormatCsv},
};

} // namespace

TFPlcVariables::TFPlcVariables(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFPlcVariables", parent)
    , ctx_(context)
    , prompter_(prompter)
{
    FormCreate();
}

void TFPlcVariables::FormCreate()
{
    setFixedClientSize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addTitleBand(760, 66);
    // The band comes with a minimum height only; fixing it stops the layout from stretching it.
    P_Title->setFixedHeight(66);
    layout->addWidget(P_Title);
    L_SW_Code->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 6);
    L_InputBase = named<QLabel>(body, "L_InputBase");
    E_InputBase = named<QSpinBox>(body, "E_InputBase");
    L_OutputBase = named<QLabel>(body, "L_OutputBase");
    E_OutputBase = named<QSpinBox>(body, "E_OutputBase");
    L_Format = named<QLabel>(body, "L_Format");
    CB_Format = named<QComboBox>(body, "CB_Format");
    for (QSpinBox* box : {E_InputBase, E_OutputBase}) {
        // A wide range to start with: FormShow lowers the maximum to what the area sizes of the
        // configuration allow.
        box->setRange(0, int(kPlcImageBytes));
        box->setMinimumWidth(90);
    }
    L_InputBase->setBuddy(E_InputBase);
    L_OutputBase->setBuddy(E_OutputBase);
    L_Format->setBuddy(CB_Format);
    grid->addWidget(L_InputBase, 0, 0);
    grid->addWidget(E_InputBase, 0, 1);
    grid->addWidget(L_OutputBase, 1, 0);
    grid->addWidget(E_OutputBase, 1, 1);
    grid->addWidget(L_Format, 2, 0);
    grid->addWidget(CB_Format, 2, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    L_Notes = named<QLabel>(body, "L_Notes");
    L_Notes->setWordWrap(true);
    L_Notes->setStyleSheet(QStringLiteral("color: #9a5b00;"));
    grid->addWidget(L_Notes, 3, 0, 1, 4);
    L_Preview = named<QLabel>(body, "L_Preview");
    grid->addWidget(L_Preview, 4, 0, 1, 4);
    M_Preview = named<QPlainTextEdit>(body, "M_Preview");
    M_Preview->setReadOnly(true);
    M_Preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    L_Preview->setBuddy(M_Preview);
    grid->addWidget(M_Preview, 5, 0, 1, 4);
    grid->setRowStretch(5, 1);
    layout->addWidget(body, 1);

    auto* buttons = named<QWidget>(this, "P_Button");
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(12, 6, 12, 10);
    Btn_Save = named<QPushButton>(buttons, "Btn_Save");
    Btn_Close = named<QPushButton>(buttons, "Btn_Close");
    row->addStretch(1);
    row->addWidget(Btn_Save);
    row->addWidget(Btn_Close);
    layout->addWidget(buttons);
    Btn_Save->setDefault(true);

    connect(Btn_Save, &QPushButton::clicked, this, &TFPlcVariables::Btn_SaveClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(E_InputBase, &QSpinBox::valueChanged, this, &TFPlcVariables::refresh);
    connect(E_OutputBase, &QSpinBox::valueChanged, this, &TFPlcVariables::refresh);
    connect(CB_Format, &QComboBox::currentIndexChanged, this, &TFPlcVariables::refresh);

    // The window asks its own overwrite question.
    chooseFile_ = [this](QWidget* parent, const QString& proposed, const QString& filter) {
        // Just the file name of the proposed path is passed on, as chooseFile picks the starting
        // folder itself.
        return chooseFile(ctx_, parent,
                          {FileKind::Plc, true, ctx_.msg(Msg::FileTitlePlc), filter, QFileInfo(proposed).fileName(),
                           "PlcSaveDialog"});
    };
    // Comes last because it needs every control, and it also fills the format box, which format()
    // reads.
    Set_Lang();
}

void TFPlcVariables::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::PlcCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::PlcCaption));
    L_InputBase->setText(ctx_.msg(Msg::PlcInputBase));
    E_InputBase->setToolTip(ctx_.msg(Msg::PlcInputBaseHint));
    L_OutputBase->setText(ctx_.msg(Msg::PlcOutputBase));
    E_OutputBase->setToolTip(ctx_.msg(Msg::PlcOutputBaseHint));
    L_Format->setText(ctx_.msg(Msg::PlcFormat));
    L_Preview->setText(ctx_.msg(Msg::PlcPreview));
    Btn_Save->setText(ctx_.msg(Msg::PlcSave));
    Btn_Save->setToolTip(ctx_.msg(Msg::PlcSaveHint));
    Btn_Close->setText(ctx_.msg(Msg::PlcClose));

    // The entries keep their format as data; the chosen one stays chosen in the new language.
    const QVariant chosen = CB_Format->currentData();
    // Clearing and refilling the box would signal index changes and run refresh while the box is
    // half filled.
    const QSignalBlocker quiet(CB_Format);
    CB_Format->clear();
    for (const FormatEntry& entry : kFormats)
        if (plcFormatAvailable(entry.format))
            CB_Format->addItem(ctx_.msg(entry.name), int(entry.format));
    // findData gives -1 when the earlier choice is not found, as on the first fill, and max turns
    // that into 0, the first entry.
    CB_Format->setCurrentIndex(std::max(0, CB_Format->findData(chosen)));
    // The notes and the preview hold translated texts too. During construction the window is
    // hidden and has no lists yet, so the first refresh is left to FormShow.
    if (isVisible())
        refresh();
}

// Stores the input and computes nothing: the variables and the preview change at the next refresh,
// normally the one in FormShow.
void TFPlcVariables::setLists(const RequestTable& read, const RequestTable& write, const SignalList& signalList,
                              const AccessParameters& params, bool unsavedChanges)
{
    read_ = read;
    write_ = write;
    signalList_ = signalList;
    params_ = params;
    unsaved_ = unsavedChanges;
}

void TFPlcVariables::FormShow()
{
    // The base addresses and the format stay as last chosen during the run; the ranges follow
    // the area sizes of the configuration.
    for (const auto& [box, area] : {std::pair{E_InputBase, PlcArea::Input}, std::pair{E_OutputBase, PlcArea::Output}}) {
        // Lowering the maximum also lowers a value above it: a base of 200 under a new maximum of
        // 100 becomes 100. The signal is held back so that refresh runs once, after both ranges
        // are set, and not with one of them still old.
        const QSignalBlocker quiet(box);
        box->setMaximum(int(maxPlcBase(params_, area)));
    }
    refresh();
    E_InputBase->setFocus();
    E_InputBase->selectAll();
}

PlcFormat TFPlcVariables::format() const
{
    // The entry's data is the enum value stored by Set_Lang. The row number would not do, since
    // unavailable formats are left out of the box.
    return PlcFormat(CB_Format->currentData().toInt());
}

PlcBases TFPlcVariables::bases() const
{
    return {E_InputBase->value(), E_OutputBase->value()};
}

// Keeps variables_ and refusal_ in step: after each run either the list is set and the refusal is
// empty, or the list is empty and the refusal holds the error text.
void TFPlcVariables::refresh()
{
    Expected<PlcVariableList, Error> vars = plcVariables(ctx_.configuration.name, read_, write_, signalList_, params_,
                                                         bases(), plcTargetOf(format()), ctx_.messages);
    QStringList notes;
    if (unsaved_)
        notes << ctx_.msg(Msg::PlcUnsavedLists);
    if (vars) {
        variables_ = std::move(*vars);
        refusal_.clear();
        // A list without variables is not a refusal: it gets a note, and the file can still be
        // saved.
        if (variables_->variables.empty())
            notes << ctx_.msg(Msg::PlcNoVariables);
        M_Preview->setPlainText(plcPreview(format(), *variables_, plcCreationTime(), ctx_.messages, kPreviewLines));
    } else {
        variables_.reset();
        refusal_ = vars.error().text;
        M_Preview->setPlainText(refusal_);
    }
    L_Notes->setText(notes.join(QLatin1Char('\n')));
    L_Notes->setVisible(!notes.isEmpty());
    // The notes do not block saving; only a refusal does.
    Btn_Save->setEnabled(variables_.has_value());
}

void TFPlcVariables::Btn_SaveClick()
{
    // This is a public slot, so it can be called while the button is disabled, and variables_ must
    // not be read when it is empty.
    if (!variables_) {
        prompter_.error(this, refusal_);
        return;
    }
    const PlcFormat chosenFormat = format();
    const QString extension = plcFileExtension(chosenFormat);
    // "Tag table (.csv)" becomes the filter "Tag table (*.csv)".
    QString filter = CB_Format->currentText();
    const QString shown = QStringLiteral("(") + extension + QLatin1Char(')');
    // A format name without the extension in brackets is kept whole: "Tag table" also becomes "Tag
    // table (*.csv)".
    if (filter.endsWith(shown))
        filter.chop(shown.size());
    filter = filter.trimmed() + QStringLiteral(" (*") + extension + QLatin1Char(')');
    // The dialog opens in the configuration's folder with a name proposed after it.
    const QString proposed = QDir(ctx_.configuration.folder)
                                 .filePath(ctx_.configuration.name + QStringLiteral(" PLC variables") + extension);
    const QString chosen = chooseFile_(this, proposed, filter);
    if (chosen.isEmpty())
        return;
    // From here on path counts, not chosen: the overwrite question, the writing and the messages
    // must all mean the same file.
    const QString path = plcFileName(chosen, chosenFormat);
    if (QFileInfo::exists(path) && !prompter_.question(this, ctx_.msg(Msg::FileExistsOverwrite)))
        return;
    // The creation time is taken anew here, so it can be later than the one in the preview.
    if (const Result<> written = writePlcFile(path, chosenFormat, *variables_, plcCreationTime(), ctx_.messages);
        !written) {
        prompter_.error(this,
                        withReason(ctx_.msg(Msg::PlcNotWritten).arg(QDir::toNativeSeparators(path)), written.error()));
        // The window stays open after a failure, with the choices intact for another try.
        return;
    }
    prompter_.information(this, ctx_.msg(Msg::FileWritten).arg(QDir::toNativeSeparators(path)));
}

} // namespace marvex
