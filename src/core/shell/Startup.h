#pragma once
// The start-up sequence that the configurator window and marvex-cli share: the workspace
// folders, the settings of Marvex.xml with their defaults, the texts of the chosen language
// and the configuration that was open at the last close.
#include "core/shell/AppContext.h"

namespace marvex {

enum class UnreadableSettings {
    // The window: the unreadable Marvex.xml is kept as Marvex.xml.bad, because the window
    // writes a new Marvex.xml when it closes.
    KeepAside,
    // marvex-cli: nothing is written; the file stays as it is.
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
