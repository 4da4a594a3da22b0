#pragma once
#include "gui/common/MarvexDialog.h"
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace marvex {

struct AppContext;
class Prompter;

// Lists the existing configurations, each with its hardware, the requests its image takes and
// its last change, and returns the chosen name. Its buttons duplicate, rename, delete (to the
// trash), export an archive of the selected configuration and import one, through the core.
class TFOpenConf : public MarvexDialog {
    Q_OBJECT
public:
    // Without a Prompter the program's message boxes ask and tell.
    explicit TFOpenConf(AppContext& context, QWidget* parent = nullptr);
    TFOpenConf(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~TFOpenConf() override;
    void Set_Lang() override;
    void Load_Existing_Configuration();
    int Search_Open_Conf(const QString& name) const;
    // The name the dialog returns; kept from one showing to the next.
    const QString& chosenName() const { return Name_Conf; }

    // The file of an archive to write (save) or read; empty when cancelled.
    using ArchiveFileChooser = std::function<QString(QWidget* parent, bool save, const QString& caption)>;
    void setArchiveFileChooser(ArchiveFileChooser chooser) { chooseArchive_ = std::move(chooser); }
    // A configuration name asked for, starting from proposal; empty when cancelled.
    using NameAsker =
        std::function<QString(QWidget* parent, const QString& caption, const QString& label, const QString& proposal)>;
    void setNameAsker(NameAsker asker) { askName_ = std::move(asker); }

    // Lists the configurations again and selects the open one (else the first), as each showing
    // does: for the actions of the main window's menus, which work on the open configuration.
    void reload();

signals:
    // The open configuration was renamed or deleted: the context holds its new state.
    void activeConfigurationChanged();

public slots:
    void ListBox1Click();
    // The actions on the selected configuration; each asks what it needs, then lists again.
    void duplicateSelected();
    void renameSelected();
    void deleteSelected();
    void exportArchive();
    void importArchive();

protected:
    void FormShow() override;

private:
    void build();
    QString selectedName() const;
    void fill(const QString& selected);
    void enableActions();

    QLabel* Label1 = nullptr;
    QTreeWidget* ListBox1 = nullptr;
    QPushButton* Btn_Duplicate = nullptr;
    QPushButton* Btn_Rename = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_Import = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    QStringList SL;
    QString Name_Conf;

    AppContext& ctx_;
    std::unique_ptr<Prompter> ownPrompter_;
    Prompter& prompter_;
    ArchiveFileChooser chooseArchive_;
    NameAsker askName_;
};

} // namespace marvex
