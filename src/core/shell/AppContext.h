#pragma once
// The state shared by every window and by marvex-cli: created once at start-up and handed
// to everyone by reference.
#include "core/shell/ActiveConfiguration.h"
#include "core/shell/ProgramSettings.h"
#include "foundation/Workspace.h"
#include "core/lang/MessageTable.h"

#include <QStringList>

namespace marvex {

struct AppContext {
    explicit AppContext(const QString& workspaceRoot)
        : workspace(workspaceRoot)
    {
    }

    Workspace workspace;
    // The language files that come with the program, to be copied into the workspace at
    // start-up (WorkspaceChoice::shippedLanguages); empty when there are none to copy.
    QString shippedLanguages;
    ProgramSettings settings;
    // Where the settings are saved; start-up protects it when it must be left as it is.
    SettingsFile settingsFile{workspace.settingsFile()};
    MessageTable messages;
    MessageTableFileTexts fileTexts{messages}; // the texts of files refused unread
    ActiveConfiguration configuration;

    const QString& msg(Msg m) const { return messages.msg(m); }
    const QString& msg(int n) const { return messages.msg(n); }
};

} // namespace marvex
