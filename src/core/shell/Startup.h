#pragma once
// The start-up sequence that the configurator window and marvex-cli share: the workspace
// folder named on the command line, proven usable, its folders, the settings of Marvex.xml
// with their defaults, the texts of the chosen language and the configuration that was open at
// the last close.
#include "core/shell/AppContext.h"

#include <optional>

namespace marvex {

// The workspace folder: the one named with --workspace (nullopt when the option is not given),
// or programFolder. An empty name is refused: it would silently mean the current folder.
Result<QString> chooseWorkspace(const std::optional<QString>& named, const QString& programFolder,
                                const MessageTable& messages);

enum class WorkspaceAccess {
    Read,  // the program only reads there (and makes the folders that are missing)
    Write, // the program writes files there
};

// Makes the workspace folder when it is missing and proves it usable for access, before
// anything else is done in it. Fails with "The workspace <path> cannot be used." and the
// reason on the lines below: not a folder, not created, or no file can be created in it.
Result<> prepareWorkspace(const Workspace& workspace, WorkspaceAccess access, const MessageTable& messages);

enum class UnreadableSettings {
    // The window: the unreadable Marvex.xml is kept as Marvex.xml.bad (or the next free
    // numbered name), because the window writes a new Marvex.xml when it closes. When no copy
    // can be made, the file is protected instead (SettingsFile): nothing is saved over it.
    KeepAside,
    // marvex-cli: nothing is written; the file is protected and stays as it is.
    LeaveAlone,
};

struct StartupReport {
    // What went wrong with Marvex.xml (the defaults are then in use); empty when nothing did.
    QString settingsProblem;
};

// Runs the start-up on a fresh context: creates MASTER, PROJECTS and LANGUAGE when missing,
// reads Marvex.xml (a missing file gives the defaults; one that cannot be read gives the
// defaults and a problem), loads the language's texts (English when its file is missing) and
// reopens the last configuration when its name is a plain folder name inside PROJECTS that
// exists.
StartupReport startUp(AppContext& context, UnreadableSettings unreadable);

} // namespace marvex
