#include "core/shell/Startup.h"

#include "core/shell/Configurations.h"
#include "core/shell/KeptFiles.h"

#include <QFileInfo>

namespace marvex {

StartupReport startUp(AppContext& context, UnreadableSettings unreadable)
{
    StartupReport report;
    context.workspace.createFolders();

    const QString settingsPath = context.workspace.settingsFile();
    const Result<> loaded = context.settings.load(settingsPath);

    context.settings.language = languageInEffect(context.workspace.language(), context.settings.language);
    // A language file that cannot be read leaves the built-in English texts, without a word.
    static_cast<void>(context.messages.Load_Language(context.workspace.language(), context.settings.language));

    // Told in the language just loaded: the one of the defaults when Marvex.xml was unreadable.
    if (!loaded) {
        const MessageTable& messages = context.messages;
        report.settingsProblem = withReason(messages.msg(Msg::SettingsNotRead), loaded.error());
        if (unreadable == UnreadableSettings::KeepAside) {
            const Result<QString> kept = keepUnreadableFile(settingsPath, messages);
            report.settingsProblem += QLatin1Char('\n')
                                      + (kept ? keptFileNote(settingsPath, *kept, messages) : kept.error());
        }
    }

    // Reopen the configuration that was open at the last close; the name is kept either way.
    const QString& name = context.settings.projectname;
    if (isPlainConfigurationName(name) && QFileInfo(context.workspace.configurationFolder(name)).isDir())
        context.configuration.open(context.workspace, name);
    else
        context.configuration = ActiveConfiguration{name, QString()};
    context.clipboard = RowClipboard{};
    return report;
}

} // namespace marvex
