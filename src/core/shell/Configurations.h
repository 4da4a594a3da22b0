#pragma once
// The rules for creating configuration folders and for listing the existing ones; shared by
// the create and open dialogs and marvex-cli.
#include <QString>
#include <QStringList>

namespace marvex {

class Workspace;

struct CreateResult {
    bool ok = false;
    int message = -1; // the refusal's message number (30, 31 or 32) when not ok
};

// Creates PROJECTS/name and its bin folder. The name is taken as typed (no trimming).
// Refused: empty (32); folder exists (31); a path separator, "." or "..", a character that
// Windows file systems forbid, or a folder that cannot be created (30).
CreateResult createConfiguration(const Workspace& workspace, const QString& name);

// Whether a name can only name a folder directly inside PROJECTS: not empty, not "." or
// "..", and without a path separator. Names from outside (the command line, a hand-edited
// Marvex.xml) are opened only when this holds.
bool isPlainConfigurationName(const QString& name);

// The configuration folders in PROJECTS, in the file system's order, skipping hidden and
// system entries, files, "." and "..".
QStringList listConfigurations(const Workspace& workspace);

// Position of the first entry equal to name with the letters a to z taken as capitals; -1.
int searchConfiguration(const QStringList& names, const QString& name);

} // namespace marvex
