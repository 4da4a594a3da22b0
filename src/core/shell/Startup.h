#pragma once
// The start-up sequence that the configurator window and marvex-cli share: the workspace
// folder named on the command line, proven usable, its folders, the settings of Marvex.xml
// with their defaults, the texts of the chosen language and the configuration that was open at
// the last close.
#include "core/shell/AppContext.h"

#include <optional>

namespace marvex {

// Where the workspace is, and where the language files that come with the program lie.
struct WorkspaceChoice {
    QString root;
    // The shipped language files and flags to be copied into the workspace's LANGUAGE at
    // start-up; empty when the workspace is beside the program (its LANGUAGE is theirs).
    QString shippedLanguages;
};

// The folder of the shipped language files of an installed program (PREFIX/share/marvex/LANGUAGE
// for PREFIX/bin); empty when programFolder is no installed program's folder.
QString installedLanguageFolder(const QString& programFolder);

// The user's own data folder for Marvex (~/.local/share/marvex on Linux), the same for both
// programs.
QString userDataFolder();

// The workspace folder:
// - the one named with --workspace (nullopt when the option is not given); an empty name is
//   refused: it would silently mean the current folder;
// - else programFolder, where a build folder or a copied portable folder keeps everything;
// - else, for an installed program (installedLanguageFolder finds its shipped files) or a
//   program folder where the user cannot write, userData, with the shipped language files.
Result<WorkspaceChoice> chooseWorkspace(const std::optional<QString>& named, const QString& programFolder,
                                        const QString& userData, const MessageTable& messages);

// Copies the shipped language files and flags (regular files of `shipped`) into `language`:
// a file that is missing there is copied; one that the user changed or made is never replaced;
// one that is still as Marvex copied it is replaced when the shipped file has changed (a new
// version). What was copied is remembered in `language`/.shipped (content digests). Returns the
// problems met (a file that could not be copied, with the reason); the other files are copied all
// the same.
QStringList copyShippedLanguages(const QString& shipped, const QString& language);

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
    // Shipped language files that could not be copied into the workspace, with the reasons.
    QStringList languageProblems;
};

// Runs the start-up on a fresh context: creates MASTER, PROJECTS and LANGUAGE when missing,
// copies the shipped language files into LANGUAGE when the context names them
// (AppContext::shippedLanguages, see copyShippedLanguages),
// reads Marvex.xml (a missing file gives the defaults; one that cannot be read gives the
// defaults and a problem), loads the language's texts (English when its file is missing) and
// reopens the last configuration when its name is a plain folder name inside PROJECTS that
// exists.
StartupReport startUp(AppContext& context, UnreadableSettings unreadable);

// Opens the context's workspace for a program, the way both programs do before anything else
// is done in it: prepareWorkspace for the access (refused: the reason), then startUp. A program
// that only reads writes nothing there, not even the shipped language files. builtin holds the
// texts of the refusal, which comes before the workspace's language is known.
Result<StartupReport> openWorkspace(AppContext& context, WorkspaceAccess access, UnreadableSettings unreadable,
                                    const MessageTable& builtin);

} // namespace marvex
