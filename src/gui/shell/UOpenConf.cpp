/*
 * Fills a table with the configurations of the workspace and runs the file actions on the selected
 * one through the core's functions. Each showing passes through reload to fill, which reads the
 * names into SL, adds one row for each in the same order and selects one of them. From then on the
 * selection sets Name_Conf, the dialog's answer, and decides which buttons are enabled. Actions
 * that change the set of configurations end by listing again, while failures go to the Prompter.
 * The open configuration lives in the shared context, so renaming or deleting it updates that
 * context before the signal goes out.
 */
#include "gui/shell/UOpenConf.h"

#include "core/shell/AppContext.h"
#include "core/shell/ConfigurationArchive.h"
#include "core/shell/ConfigurationSummary.h"
#include "core/shell/Configurations.h"
#include "gui/common/GuiPrompter.h"
#include "gui/common/GuiWidgets.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace marvex {

namespace {

// The order must match the labels given in Set_Lang. ColumnCount stays last, so that it equals the
// number of columns before it, here 4.
enum Column { NameColumn, HardwareColumn, RequestsColumn, ChangedColumn, ColumnCount };

} // namespace

// ownPrompter_ is declared before prompter_ in the class, so it already holds the object when the
// reference is bound to it.
TFOpenConf::TFOpenConf(AppContext& context, QWidget* parent)
    : MarvexDialog("TFOpenConf", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , ownPrompter_(std::make_unique<GuiPrompter>())
    , prompter_(*ownPrompter_)
{
    build();
}

// ownPrompter_ stays null here. Only a reference is kept, so the caller's prompter must outlive
// the dialog.
TFOpenConf::TFOpenConf(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFOpenConf", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
{
    build();
}

// Defined here because destroying the unique_ptr needs the complete Prompter type, which the
// header only declares.
TFOpenConf::~TFOpenConf() = default;

void TFOpenConf::build()
{
    resize(640, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    addTitleBand(640);
    P_Title->setFixedHeight(69);
    layout->addWidget(P_Title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    Label1 = named<QLabel>(this, "Label1");
    body->addWidget(Label1);
    ListBox1 = named<QTreeWidget>(this, "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setRootIsDecorated(false);
    ListBox1->setColumnCount(ColumnCount);
    // Turned off so that the spare width goes to the name column alone, not to the last one as
    // well.
    ListBox1->header()->setStretchLastSection(false);
    ListBox1->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (const int c : {HardwareColumn, RequestsColumn, ChangedColumn})
        ListBox1->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    body->addWidget(ListBox1, 1);

    auto* actions = new QHBoxLayout;
    Btn_Duplicate = named<QPushButton>(this, "Btn_Duplicate");
    Btn_Rename = named<QPushButton>(this, "Btn_Rename");
    Btn_Delete = named<QPushButton>(this, "Btn_Delete");
    Btn_Export = named<QPushButton>(this, "Btn_Export");
    Btn_Import = named<QPushButton>(this, "Btn_Import");
    for (QPushButton* b : {Btn_Duplicate, Btn_Rename, Btn_Delete, Btn_Export, Btn_Import}) {
        // Otherwise Enter would press whichever of these buttons has the focus, in a dialog where
        // Enter should not start a deletion.
        b->setAutoDefault(false);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    body->addLayout(actions);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_OK = named<QPushButton>(this, "Btn_OK");
    Btn_Cancel = named<QPushButton>(this, "Btn_Cancel");
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(ListBox1, &QTreeWidget::itemSelectionChanged, this, &TFOpenConf::ListBox1Click);
    connect(ListBox1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Btn_Duplicate, &QPushButton::clicked, this, &TFOpenConf::duplicateSelected);
    connect(Btn_Rename, &QPushButton::clicked, this, &TFOpenConf::renameSelected);
    connect(Btn_Delete, &QPushButton::clicked, this, &TFOpenConf::deleteSelected);
    connect(Btn_Export, &QPushButton::clicked, this, &TFOpenConf::exportArchive);
    connect(Btn_Import, &QPushButton::clicked, this, &TFOpenConf::importArchive);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The defaults are Qt's own dialogs, which return a null string on cancel. The setters can
    // replace both choosers later, since the actions call them only when they run.
    chooseArchive_ = [](QWidget* parent, bool save, const QString& caption) {
        const QString filter = QStringLiteral("*.zip");
        return save ? QFileDialog::getSaveFileName(parent, caption, QString(), filter)
                    : QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    askName_ = [](QWidget* parent, const QString& caption, const QString& label, const QString& proposal) {
        return QInputDialog::getText(parent, caption, label, QLineEdit::Normal, proposal);
    };
    // Comes after the widgets exist, as it writes to them. The list is still empty at this point,
    // so enableActions leaves only the import available.
    Set_Lang();
    enableActions();
}

void TFOpenConf::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::OpenConfigurationCaption));
    L_SW_Desc->setText(ctx_.msg(Msg::OpenConfigurationDescription));
    Label1->setText(ctx_.msg(Msg::OpenConfigurationList));
    ListBox1->setToolTip(ctx_.msg(Msg::OpenConfigurationListHint));
    ListBox1->setHeaderLabels({ctx_.msg(Msg::OpenConfName), ctx_.msg(Msg::OpenConfHardware),
                               ctx_.msg(Msg::OpenConfRequests), ctx_.msg(Msg::OpenConfChanged)});
    const std::pair<QPushButton*, Msg> texts[] = {
        {Btn_Duplicate, Msg::OpenConfDuplicate}, {Btn_Rename, Msg::OpenConfRename}, {Btn_Delete, Msg::OpenConfDelete},
        {Btn_Export, Msg::OpenConfExport},       {Btn_Import, Msg::OpenConfImport},
    };
    for (const auto& [button, text] : texts) {
        button->setText(ctx_.msg(text));
        // The hint is the message one after the caption, so in Msg each of these five captions
        // must be directly followed by its hint.
        button->setToolTip(ctx_.msg(text + 1));
    }
    Btn_OK->setText(ctx_.msg(Msg::OpenConfigurationOk));
    Btn_OK->setToolTip(ctx_.msg(Msg::OpenConfigurationOkHint));
    Btn_Cancel->setText(ctx_.msg(Msg::OpenConfigurationCancel));
    Btn_Cancel->setToolTip(ctx_.msg(Msg::OpenConfigurationCancelHint));
}

void TFOpenConf::Load_Existing_Configuration()
{
    SL = listConfigurations(ctx_.workspace);
}

// The result is also the row in ListBox1, because fill adds the rows in the order of SL. A
// negative value means that the name is not listed.
int TFOpenConf::Search_Open_Conf(const QString& name) const
{
    return searchConfiguration(SL, name);
}

void TFOpenConf::FormShow()
{
    reload();
}

void TFOpenConf::reload()
{
    fill(ctx_.configuration.isOpen() ? ctx_.configuration.name : QString());
}

void TFOpenConf::fill(const QString& selected)
{
    Load_Existing_Configuration();
    {
        // Keeps ListBox1Click from running while the rows are being rebuilt. For that reason
        // Name_Conf and the buttons are updated by hand below.
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clear();
        for (const QString& name : SL) {
            const ConfigurationSummary s = summarizeConfiguration(ctx_.workspace, name, ctx_.messages);
            auto* item = new QTreeWidgetItem(ListBox1);
            item->setText(NameColumn, name);
            if (s.hardware)
                item->setText(HardwareColumn,
                              ctx_.msg(*s.hardware == Hardware::WithJumper ? Msg::ParGenDeviceWithJumper
                                                                           : Msg::ParGenDeviceWithDipSwitch));
            // An empty count marks an image that could not be read: the cell says so and its
            // tooltip gives the reason. A count of 0 is still shown as a number.
            if (s.requests) {
                item->setText(RequestsColumn, QString::number(*s.requests));
                item->setTextAlignment(RequestsColumn, Qt::AlignRight | Qt::AlignVCenter);
            } else {
                item->setText(RequestsColumn, ctx_.msg(Msg::OpenConfUnreadable));
                item->setToolTip(RequestsColumn, s.fault);
            }
            item->setText(ChangedColumn, s.lastChange.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        }
        int index = Search_Open_Conf(selected);
        // An unknown or empty name falls back to the first row: with three names and no match, -1
        // becomes 0. With no names it stays -1, nothing is selected and Name_Conf keeps its value.
        if (index < 0 && !SL.isEmpty())
            index = 0;
        if (index >= 0) {
            ListBox1->setCurrentItem(ListBox1->topLevelItem(index));
            Name_Conf = SL.at(index);
        }
    }
    enableActions();
}

QString TFOpenConf::selectedName() const
{
    const QTreeWidgetItem* item = ListBox1->currentItem();
    // The current item can be deselected with Ctrl+click and still be current, so both are
    // checked. An empty string stands for no selection.
    return item && item->isSelected() ? item->text(NameColumn) : QString();
}

void TFOpenConf::enableActions()
{
    const bool any = !selectedName().isEmpty();
    // Btn_Import is left out because importing needs no selected configuration.
    for (QPushButton* b : {Btn_Duplicate, Btn_Rename, Btn_Delete, Btn_Export})
        b->setEnabled(any);
}

void TFOpenConf::ListBox1Click()
{
    // Deselecting keeps the last name in Name_Conf, although the actions then find nothing to work
    // on.
    if (const QString name = selectedName(); !name.isEmpty())
        Name_Conf = name;
    enableActions();
}

void TFOpenConf::duplicateSelected()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    const QString copy = askName_(this, Btn_Duplicate->text(), ctx_.msg(Msg::OpenConfCopyName), name);
    if (copy.isEmpty())
        return;
    if (const auto copied = duplicateConfiguration(ctx_.workspace, name, copy, ctx_.messages); !copied) {
        prompter_.error(this, copied.error().text);
        return;
    }
    fill(copy);
}

void TFOpenConf::renameSelected()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    const QString newName = askName_(this, Btn_Rename->text(), ctx_.msg(Msg::OpenConfNewName), name);
    // Confirming the proposal unchanged counts as a cancel, so the core is never asked to rename a
    // configuration to itself.
    if (newName.isEmpty() || newName == name)
        return;
    if (const auto renamed = renameConfiguration(ctx_.workspace, name, newName, ctx_.messages); !renamed) {
        prompter_.error(this, renamed.error().text);
        return;
    }
    if (ctx_.configuration.isOpen() && ctx_.configuration.name == name) {
        // Name and folder are replaced together, as the folder is derived from the name. This must
        // precede the signal, whose receivers read the context.
        ctx_.configuration = ActiveConfiguration{newName, ctx_.workspace.configurationFolder(newName)};
        emit activeConfigurationChanged();
    }
    fill(newName);
}

void TFOpenConf::deleteSelected()
{
    const QString name = selectedName();
    if (name.isEmpty() || !prompter_.question(this, ctx_.msg(Msg::ConfDeleteAsk).arg(name)))
        return;
    auto deleted = deleteConfiguration(ctx_.workspace, name, DeleteMode::ToTrash, ctx_.messages);
    // Asked only when the first attempt failed for want of a trash. Agreeing replaces the result
    // with that of the permanent deletion, and declining keeps the first failure.
    if (!deleted && deleted.error().noTrash && prompter_.question(this, ctx_.msg(Msg::ConfNoTrashAsk).arg(name)))
        deleted = deleteConfiguration(ctx_.workspace, name, DeleteMode::ForGood, ctx_.messages);
    // A declined permanent deletion still carries noTrash and ends without an error box, since the
    // user made that choice. Other failures are reported.
    if (!deleted && !deleted.error().noTrash)
        prompter_.error(this, deleted.error().error.text);
    if (!deleted)
        return;
    if (ctx_.configuration.isOpen() && ctx_.configuration.name == name) {
        ctx_.configuration.close();
        emit activeConfigurationChanged();
    }
    // If the last configuration was deleted, fill selects nothing and would leave the deleted name
    // as the dialog's answer.
    if (Name_Conf == name)
        Name_Conf.clear();
    reload();
}

void TFOpenConf::exportArchive()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // The chooser asks before it replaces a file.
    const QString file = chooseArchive_(this, true, Btn_Export->text());
    if (file.isEmpty())
        return;
    // Success needs no new listing, because the export leaves the configurations as they were.
    if (const auto written = archiveConfiguration(ctx_.workspace, name, file, ctx_.messages); !written)
        prompter_.error(this, written.error().text);
}

void TFOpenConf::importArchive()
{
    const QString file = chooseArchive_(this, false, Btn_Import->text());
    if (file.isEmpty())
        return;
    const auto added = unarchiveConfiguration(ctx_.workspace, file, {}, NameTaken::FirstFreeName, ctx_.messages);
    if (!added) {
        prompter_.error(this, added.error().text);
        return;
    }
    prompter_.information(this, ctx_.msg(Msg::ArchiveImported).arg(*added));
    // Selects by the name the import returned, which with FirstFreeName need not be the one in the
    // archive.
    fill(*added);
}

} // namespace marvex
