#include "core/shell/Startup.h"

#include "core/shell/Configurations.h"
#include "core/shell/KeptFiles.h"

#include <QDir>
#include <QFileInfo>

namespace marvex {

Result<QString> chooseWorkspace(const std::optional<QString>& named, const QString& programFolder,
                                const MessageTable& messages)
{
    if (!named)
        return programFolder;
    if (named->isEmpty())
        return fail(messages.msg(Msg::WorkspaceNameEmpty));
    return *named;
}

Result<> prepareWorkspace(const Workspace& workspace, WorkspaceAccess access, const MessageTable& messages)
{
    const Expected<void, WorkspaceProblem> made = workspace.makeRoot(access == WorkspaceAccess::Write);
    if (made)
        return {};
    const WorkspaceProblem& problem = made.error();
    const Msg why = problem.kind == WorkspaceProblem::NotAFolder   ? Msg::WorkspaceNotAFolder
                    : problem.kind == WorkspaceProblem::NotCreated ? Msg::WorkspaceNotCreated
                                                                   : Msg::WorkspaceNotWritable;
    QString text = withReason(messages.msg(Msg::WorkspaceNotUsable).arg(QDir::toNativeSeparators(workspace.root())),
                              messages.msg(why));
    if (!problem.reason.isEmpty())
        text = withReason(text, problem.reason);
    return fail(text);
}

StartupReport startUp(AppContext& context, UnreadableSettings unreadable)
{
    StartupReport report;
    context.workspace.createFolders();

    const QString& settingsPath = context.settingsFile.path();
    const Result<> loaded = context.settings.load(settingsPath);

    context.settings.language = languageInEffect(context.workspace.language(), context.settings.language);
    // A language file that cannot be read leaves the built-in English texts, without a word.
    static_cast<void>(context.messages.Load_Language(context.workspace.language(), context.settings.language));

    // Told in the language just loaded: the one of the defaults when Marvex.xml was unreadable.
    if (!loaded) {
        const MessageTable& messages = context.messages;
        report.settingsProblem = withReason(messages.msg(Msg::SettingsNotRead), loaded.error());
        // A file that is not kept aside is left as it is: nothing of this run is saved over it.
        if (unreadable == UnreadableSettings::LeaveAlone) {
            context.settingsFile.protect();
        } else if (const Result<QString> kept = keepUnreadableFile(settingsPath, messages); kept) {
            report.settingsProblem += QLatin1Char('\n') + keptFileNote(settingsPath, *kept, messages);
        } else {
            context.settingsFile.protect();
            report.settingsProblem += QLatin1Char('\n') + kept.error() + QLatin1Char('\n')
                                      + messages.msg(Msg::SettingsNotSavedThisSession);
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
