#include "core/shell/Startup.h"

#include "core/shell/Configurations.h"
#include "core/shell/KeptFiles.h"

#include "foundation/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>

namespace marvex {

QString installedLanguageFolder(const QString& programFolder)
{
    // An installed program lies in PREFIX/bin with its data in PREFIX/share/marvex.
    const QDir program(programFolder);
    if (program.dirName() != QLatin1String("bin"))
        return {};
    const QString shipped = QDir::cleanPath(program.filePath(QStringLiteral("../share/marvex/LANGUAGE")));
    return QFileInfo(shipped).isDir() ? shipped : QString();
}

QString userDataFolder()
{
    // ~/.local/share/marvex on Linux, %LOCALAPPDATA%\Marvex on Windows.
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Marvex");
#else
    const QString name = QStringLiteral("marvex");
#endif
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(name);
}

Result<WorkspaceChoice> chooseWorkspace(const std::optional<QString>& named, const QString& programFolder,
                                        const QString& userData, const MessageTable& messages)
{
    const QString installed = installedLanguageFolder(programFolder);
    if (named) {
        if (named->isEmpty())
            return fail(messages.msg(Msg::WorkspaceNameEmpty));
        // A named folder gets the languages the program came with, as the user's data folder
        // does: those of the installation, or those beside a portable program.
        QString shipped = installed;
        if (shipped.isEmpty()) {
            const QFileInfo beside(QDir(programFolder).filePath(QStringLiteral("LANGUAGE")));
            const QFileInfo target(QDir(*named).filePath(QStringLiteral("LANGUAGE")));
            if (beside.isDir() && beside.canonicalFilePath() != target.canonicalFilePath())
                shipped = beside.absoluteFilePath();
        }
        return WorkspaceChoice{*named, shipped};
    }
    // An installed copy keeps the user's files in the user's data folder even when the user
    // could write beside it (root could write into /usr/bin): its folder is shared by all users
    // and belongs to the package manager.
    if (installed.isEmpty() && QFileInfo(programFolder).isWritable())
        return WorkspaceChoice{programFolder, QString()};
    return WorkspaceChoice{userData, installed};
}

namespace {

constexpr QLatin1StringView kShippedRecord(".shipped");

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// LANGUAGE/.shipped: one line "DIGEST NAME" for each file as Marvex copied it.
std::map<QString, QByteArray> readShippedRecord(const QString& path)
{
    std::map<QString, QByteArray> record;
    const Result<QByteArray> bytes = readWholeFile(path, kLanguageFileLimit);
    if (!bytes)
        return record; // missing or unreadable: every file counts as never copied
    for (const QByteArray& line : bytes->split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0)
            record[QString::fromUtf8(line.mid(blank + 1))] = line.left(blank);
    }
    return record;
}

QByteArray shippedRecordText(const std::map<QString, QByteArray>& record)
{
    QByteArray text;
    for (const auto& [name, digest] : record)
        text += digest + ' ' + name.toUtf8() + '\n';
    return text;
}

} // namespace

QStringList copyShippedLanguages(const QString& shipped, const QString& language)
{
    QStringList problems;
    const QString recordPath = QDir(language).filePath(kShippedRecord);
    std::map<QString, QByteArray> record = readShippedRecord(recordPath);
    const std::map<QString, QByteArray> before = record;
    const QFileInfoList files = QDir(shipped).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (name == kShippedRecord)
            continue;
        const Result<QByteArray> source = readWholeFile(file.filePath(), kLanguageFileLimit);
        if (!source) {
            problems << source.error();
            continue;
        }
        const QByteArray sourceDigest = digestOf(*source);
        const QString target = QDir(language).filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            // Replaced only when it is still exactly what Marvex copied there.
            const auto copied = record.find(name);
            const Result<QByteArray> present = readWholeFile(target, kLanguageFileLimit);
            if (copied == record.end() || !present || digestOf(*present) != copied->second
                || copied->second == sourceDigest)
                continue;
        }
        if (const Result<> written = writeFileAtomically(target, *source); !written) {
            problems << written.error();
            continue;
        }
        record[name] = sourceDigest;
    }
    if (record != before) {
        if (const Result<> written = writeFileAtomically(recordPath, shippedRecordText(record)); !written)
            problems << written.error();
    }
    return problems;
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
    // The languages are copied before one is loaded; their problems are told in it.
    const QStringList copyProblems = context.shippedLanguages.isEmpty()
                                         ? QStringList()
                                         : copyShippedLanguages(context.shippedLanguages, context.workspace.language());

    const QString& settingsPath = context.settingsFile.path();
    const Result<> loaded = context.settings.load(settingsPath);

    context.settings.language = languageInEffect(context.workspace.language(), context.settings.language);
    // A language file that cannot be read leaves the built-in English texts, without a word.
    static_cast<void>(context.messages.Load_Language(context.workspace.language(), context.settings.language));
    for (const QString& problem : copyProblems)
        report.languageProblems << withReason(context.messages.msg(Msg::ShippedLanguageNotCopied)
                                                  .arg(QDir::toNativeSeparators(context.shippedLanguages),
                                                       QDir::toNativeSeparators(context.workspace.language())),
                                              problem);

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
            report.settingsProblem +=
                QLatin1Char('\n') + kept.error() + QLatin1Char('\n') + messages.msg(Msg::SettingsNotSavedThisSession);
        }
    }

    // Reopen the configuration that was open at the last close; the name is kept either way.
    const QString& name = context.settings.projectname;
    Result<ActiveConfiguration> reopened = openConfiguration(context.workspace, name, context.messages);
    context.configuration = reopened ? std::move(reopened).value() : ActiveConfiguration{name, QString()};
    return report;
}

Result<StartupReport> openWorkspace(AppContext& context, WorkspaceAccess access, UnreadableSettings unreadable,
                                    const MessageTable& builtin)
{
    if (const Result<> usable = prepareWorkspace(context.workspace, access, builtin); !usable)
        return fail(usable.error());
    if (access == WorkspaceAccess::Read)
        context.shippedLanguages.clear();
    return startUp(context, unreadable);
}

} // namespace marvex
