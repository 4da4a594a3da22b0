#pragma once
// The rules for creating configuration folders and for listing the existing ones; shared by
// the create and open dialogs and marvex-cli.
#include "core/lang/MessageIds.h"
#include "core/shell/ActiveConfiguration.h"
#include "foundation/Result.h"

#include <QString>
#include <QStringList>

namespace marvex {

class MessageTable;
class Workspace;

// Creates PROJECTS/name and its bin folder and returns the configuration's folder. The name
// is taken as typed (no trimming). A refusal is the message that tells it: empty (NameEmpty);
// folder exists (NameFolderExists); a path separator, "." or "..", a character that Windows
// file systems forbid, or a folder that cannot be created (NameNotValid).
Expected<QString, Msg> createConfiguration(const Workspace& workspace, const QString& name);

// The folder a new configuration of that name would take, by the rules of
// createConfiguration, without creating it: the same refusals, NameNotValid for a name the
// file systems forbid.
Expected<QString, Msg> checkNewConfigurationName(const Workspace& workspace, const QString& name);

// Copies the configuration name, every file and folder of it, to the new configuration
// copy (checked as by createConfiguration). The copy is assembled in a hidden temporary
// folder inside PROJECTS and renamed into place, so a failed copy leaves nothing behind. A
// link or anything but files and folders inside it is refused.
Expected<void, Error> duplicateConfiguration(const Workspace& workspace, const QString& name, const QString& copy,
                                             const MessageTable& messages);

// Renames the configuration's folder; newName is checked as by createConfiguration, except
// that a name differing only in letter case from the old one is taken.
Expected<void, Error> renameConfiguration(const Workspace& workspace, const QString& name, const QString& newName,
                                          const MessageTable& messages);

enum class DeleteMode {
    ToTrash, // the system's trash, where it has one
    ForGood, // removed with everything in it
};

struct DeleteFailure {
    bool noTrash = false; // ToTrash where the system has no trash: nothing was touched
    Error error;
};

// Deletes the configuration: moved to the trash, or removed for good.
Expected<void, DeleteFailure> deleteConfiguration(const Workspace& workspace, const QString& name, DeleteMode mode,
                                                  const MessageTable& messages);

// The template of a QTemporaryDir a configuration is assembled in before it is renamed into
// place: hidden, inside PROJECTS, so that the rename stays on one file system.
QString assemblyFolderTemplate(const Workspace& workspace);

// Whether a name can only name a folder directly inside PROJECTS: not empty, not "." or
// "..", and without a path separator. Names from outside (the command line, a hand-edited
// Marvex.xml) are opened only when this holds.
bool isPlainConfigurationName(const QString& name);

// Whether the name is a configuration of the workspace: a plain name of a folder inside
// PROJECTS.
bool isExistingConfiguration(const Workspace& workspace, const QString& name);

// The named configuration, opened: refused with Msg::ProjectNotValid and the name unless it
// is an existing configuration. Every program and window opens a configuration through it.
Result<ActiveConfiguration> openConfiguration(const Workspace& workspace, const QString& name,
                                              const MessageTable& messages);

// The configuration folders in PROJECTS in alphabetical order (case aside), skipping hidden and
// system entries, files, "." and "..", and the temporary folders of assemblyFolderTemplate.
QStringList listConfigurations(const Workspace& workspace);

// Position of the first entry equal to name with the letters a to z taken as capitals; -1.
int searchConfiguration(const QStringList& names, const QString& name);

} // namespace marvex
