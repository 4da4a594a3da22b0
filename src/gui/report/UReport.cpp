/*
 * Asks for a PDF file and a run file and writes the commissioning record of the active
 * configuration. openCommissioningRecord runs the dialog modally; FormShow proposes a file name,
 * the browse buttons fill the two boxes through the chooser given to the constructor, and
 * Btn_OKClick gathers the record, then writes it. The dialog closes as accepted only after a
 * successful write; each failure shows its message and leaves the boxes as they were.
 */
#include "gui/report/UReport.h"

#include "core/report/CommissioningPdf.h"
#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marvex {

// Returns the chooser as a callable, so TFReport can be given another one that opens no file
// dialog. The callable gives back the selected path, or an empty string when the user cancels.
ReportFileChooser reportFileDialog()
{
    return [](QWidget* parent, const QString& folder, const QString& filter, bool save) {
        QFileDialog dialog(parent, QString(), folder, filter);
        dialog.setObjectName(QStringLiteral("ReportFileDialog"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving accepts a name that does not exist yet; opening insists on an existing file.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Write asks before it replaces a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

TFReport::TFReport(AppContext& context, Prompter& prompter, QWidget* parent, ReportFileChooser chooseFile)
    : MarvexDialog("TFReport", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
    , chooseFile_(std::move(chooseFile))
{
    resize(560, 150);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    layout->addLayout(form);
    L_File = named<QLabel>(this, "L_File");
    E_File = named<QLineEdit>(this, "E_File");
    Btn_BrowseFile = named<QPushButton>(this, "Btn_BrowseFile");
    L_Run = named<QLabel>(this, "L_Run");
    E_Run = named<QLineEdit>(this, "E_Run");
    Btn_BrowseRun = named<QPushButton>(this, "Btn_BrowseRun");
    form->addWidget(L_File, 0, 0);
    form->addWidget(E_File, 0, 1);
    form->addWidget(Btn_BrowseFile, 0, 2);
    form->addWidget(L_Run, 1, 0);
    form->addWidget(E_Run, 1, 1);
    form->addWidget(Btn_BrowseRun, 1, 2);
    // The buddy lets a keyboard shortcut in the label's text move the focus to the edit.
    L_File->setBuddy(E_File);
    L_Run->setBuddy(E_Run);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    Btn_OK = named<QPushButton>(this, "Btn_OK");
    Btn_Cancel = named<QPushButton>(this, "Btn_Cancel");
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &TFReport::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_BrowseFile, &QPushButton::clicked, this, &TFReport::Btn_BrowseFileClick);
    connect(Btn_BrowseRun, &QPushButton::clicked, this, &TFReport::Btn_BrowseRunClick);
    // Called last because it sets texts on the controls created above. During construction the
    // virtual call resolves to this class's own version.
    Set_Lang();
}

void TFReport::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::ReportDlgCaption));
    L_File->setText(ctx_.msg(Msg::ReportDlgFile));
    L_Run->setText(ctx_.msg(Msg::ReportDlgRun));
    Btn_BrowseFile->setText(ctx_.msg(Msg::ReportDlgBrowse));
    Btn_BrowseRun->setText(ctx_.msg(Msg::ReportDlgBrowse));
    Btn_OK->setText(ctx_.msg(Msg::ReportDlgWrite));
    Btn_OK->setToolTip(ctx_.msg(Msg::ReportDlgWriteHint));
    Btn_Cancel->setText(ctx_.msg(Msg::ReportDlgCancel));
}

void TFReport::FormShow()
{
    // The record of a configuration proposed beside its files, under its name.
    if (E_File->text().isEmpty())
        E_File->setText(QDir::toNativeSeparators(
            QDir(ctx_.configuration.folder).filePath(ctx_.configuration.name + QStringLiteral(".pdf"))));
    // The focus is set whether or not a name was proposed; a name already in the box is kept.
    E_File->setFocus();
}

void TFReport::Btn_BrowseFileClick()
{
    // Starts in the folder of the path now in the box, so a second browse continues where the
    // first one ended.
    const QString chosen = chooseFile_(this, QFileInfo(E_File->text()).absolutePath(),
                                       ctx_.msg(Msg::ReportPdfFilter) + QStringLiteral(" (*.pdf)"), true);
    // An empty result means the choice was cancelled, and the earlier entry stays.
    if (!chosen.isEmpty())
        E_File->setText(QDir::toNativeSeparators(chosen));
}

void TFReport::Btn_BrowseRunClick()
{
    const QString chosen = chooseFile_(this, ctx_.configuration.folder,
                                       ctx_.msg(Msg::ReportRunFilter) + QStringLiteral(" (*.json)"), false);
    if (!chosen.isEmpty())
        E_Run->setText(QDir::toNativeSeparators(chosen));
}

void TFReport::Btn_OKClick()
{
    // The box shows native separators while Qt works with forward slashes, so the path is
    // converted back. Trimming first makes a box with only spaces count as empty.
    const QString file = QDir::fromNativeSeparators(E_File->text().trimmed());
    if (file.isEmpty()) {
        prompter_.error(this, ctx_.msg(Msg::ReportDlgNoFile));
        E_File->setFocus();
        return;
    }
    // The run box is not checked here: left blank, it is passed on as an empty path.
    const Expected<CommissioningRecord, Error> record = gatherCommissioningRecord(
        ctx_.configuration, QDir::fromNativeSeparators(E_Run->text().trimmed()), ctx_.messages);
    if (!record) {
        prompter_.error(this, record.error().text);
        return;
    }
    // Asked only once the record has been gathered, so nobody confirms replacing a file for a
    // record that cannot be made. Declining returns to the dialog, where another name can be
    // entered.
    if (QFileInfo::exists(file) && !prompter_.question(this, ctx_.msg(Msg::FileExistsOverwrite)))
        return;
    if (const Expected<QByteArray, Error> written = writeCommissioningRecord(file, *record, ctx_.messages); !written) {
        prompter_.error(this, written.error().text);
        return;
    }
    prompter_.information(this, ctx_.msg(Msg::FileWritten).arg(QDir::toNativeSeparators(file)));
    accept();
}

void openCommissioningRecord(AppContext& context, Prompter& prompter, QWidget* parent)
{
    TFReport step(context, prompter, parent);
    // Blocks until the dialog closes, so the dialog can live on the stack; the caller is not told
    // whether a record was written.
    step.exec();
}

} // namespace marvex
