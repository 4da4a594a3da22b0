/*
 * Maps configuration names to folders inside PROJECTS and creates, copies, renames, deletes, lists
 * and finds them. Two rules for names are at work: a new name must pass checkNewConfigurationName,
 * which refuses what Windows forbids, while an existing one need only be plain and name a folder,
 * so a folder called "a:b" on Linux can still be opened. Operations on an existing configuration
 * test it with isExistingConfiguration before they touch anything. No state is kept between calls;
 * each asks the file system afresh.
 */
#include "core/shell/Configurations.h"

#include "core/lang/MessageTable.h"
#include "foundation/Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

namespace marvex {

namespace {

// Shared by assemblyFolderTemplate and listConfigurations, so that the folders made by the one are
// the ones skipped by the other.
constexpr const char* kAssemblyPrefix = ".marvex-assembly-";

// Applied on every system alike, and to control characters too: a tab, code 9, is below 32 and
// refused.
bool forbiddenOnWindows(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    for (const QChar c : name) {
        if (c.unicode() < 32 || QStringLiteral("\\/<>:\"|?*").contains(c))
            return true;
    }
    return false;
}

// Changes a to z only, by the distance of 32 between the cases in ASCII: 'a' is 97 and becomes 65,
// 'A'. Other letters stay as they are, so "ä" and "Ä" remain different.
QString upperAsciiOnly(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

} // namespace

bool isPlainConfigurationName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool isExistingConfiguration(const Workspace& workspace, const QString& name)
{
    // The plain test comes first, so that a name such as "../x" is never looked up on the disk.
    // isDir() follows links, so a link to a folder counts as well.
    return isPlainConfigurationName(name) && QFileInfo(workspace.configurationFolder(name)).isDir();
}

Result<ActiveConfiguration> openConfiguration(const Workspace& workspace, const QString& name,
                                              const MessageTable& messages)
{
    if (!isExistingConfiguration(workspace, name))
        return fail(messages.msg(Msg::ProjectNotValid) + QStringLiteral(": ") + name);
    return ActiveConfiguration{name, workspace.configurationFolder(name)};
}

Expected<QString, Msg> checkNewConfigurationName(const Workspace& workspace, const QString& name)
{
    if (name.isEmpty())
        return fail(Msg::NameEmpty);
    if (forbiddenOnWindows(name))
        return fail(Msg::NameNotValid);
    const QString folder = workspace.configurationFolder(name);
    // exists() follows links and is false for one whose target is gone; the second test makes such
    // a name count as taken.
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink())
        return fail(Msg::NameFolderExists);
    return folder;
}

Expected<QString, Msg> createConfiguration(const Workspace& workspace, const QString& name)
{
    Expected<QString, Msg> checked = checkNewConfigurationName(workspace, name);
    if (!checked)
        return checked;
    const QString& folder = *checked;
    // mkdir makes one level only and fails when the folder exists, so a folder that appeared since
    // the check is not taken over.
    if (!QDir().mkdir(folder))
        return fail(Msg::NameNotValid);
    QDir().mkpath(folder + QStringLiteral("/bin"));
    return folder;
}

QString assemblyFolderTemplate(const Workspace& workspace)
{
    // QTemporaryDir replaces the six X with characters of its own choosing, so that several
    // assemblies can stand side by side.
    return workspace.projects() + QLatin1Char('/') + QLatin1String(kAssemblyPrefix) + QStringLiteral("XXXXXX");
}

namespace {

Error refusedName(const MessageTable& messages, const QString& name)
{
    return Error{ErrorKind::InputRefused, messages.msg(Msg::ProjectNotValid) + QStringLiteral(": ") + name};
}

// Copies the folder from, with everything in it, to the folder to (made here); the reason of
// the first failure.
Expected<void, QString> copyTree(const QString& from, const QString& to, const MessageTable& messages)
{
    if (!QDir().mkdir(to))
        return fail(QDir::toNativeSeparators(to));
    // Lists one level only; the folders below are handled by the recursion, which makes each
    // target folder before filling it.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QStringList entries;
    while (it.hasNext())
        entries << it.next();
    // Sorted so that, with several bad entries, the one reported does not depend on the file
    // system's order.
    entries.sort();
    for (const QString& path : entries) {
        const QFileInfo info(path);
        const QString target = to + QLatin1Char('/') + info.fileName();
        // Tested before copying, as QFile::copy would follow a link and put the target's content
        // in its place.
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            return fail(messages.msg(Msg::ConfNotRegular).arg(QDir::toNativeSeparators(path)));
        if (info.isDir()) {
            if (Expected<void, QString> copied = copyTree(path, target, messages); !copied)
                return copied;
            continue;
        }
        QFile file(path);
        if (!file.copy(target))
            return fail(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
    }
    return {};
}

} // namespace

Expected<void, Error> duplicateConfiguration(const Workspace& workspace, const QString& name, const QString& copy,
                                             const MessageTable& messages)
{
    if (!isExistingConfiguration(workspace, name))
        return fail(refusedName(messages, name));
    const Expected<QString, Msg> target = checkNewConfigurationName(workspace, copy);
    if (!target)
        return fail(Error{ErrorKind::InputRefused, messages.msg(target.error())});
    auto failed = [&](const QString& reason) {
        return Error{ErrorKind::FileUnwritable, messages.msg(Msg::ConfCopyFailed).arg(name, reason)};
    };
    QTemporaryDir assembly(assemblyFolderTemplate(workspace));
    if (!assembly.isValid())
        return fail(failed(assembly.errorString()));
    // The copy grows in a folder inside the temporary one, which QTemporaryDir deletes on return;
    // after a failure that removes the partial copy, after the rename only the empty shell.
    const QString staged = assembly.filePath(QStringLiteral("copy"));
    if (Expected<void, QString> copied = copyTree(workspace.configurationFolder(name), staged, messages); !copied)
        return fail(failed(copied.error()));
    if (!QDir().rename(staged, *target))
        return fail(failed(QDir::toNativeSeparators(*target)));
    return {};
}

Expected<void, Error> renameConfiguration(const Workspace& workspace, const QString& name, const QString& newName,
                                          const MessageTable& messages)
{
    if (!isExistingConfiguration(workspace, name))
        return fail(refusedName(messages, name));
    // Where the file system ignores case, renaming "Demo" to "demo" finds the folder itself under
    // the new name, so NameFolderExists is waived for this case alone. An unchanged name is not
    // caseOnly and is refused as taken.
    const bool caseOnly = name != newName && name.compare(newName, Qt::CaseInsensitive) == 0;
    const Expected<QString, Msg> target = checkNewConfigurationName(workspace, newName);
    if (!target && !(caseOnly && target.error() == Msg::NameFolderExists))
        return fail(Error{ErrorKind::InputRefused, messages.msg(target.error())});
    const QString from = workspace.configurationFolder(name);
    // Built again rather than taken from target, which holds an error and no path when the refusal
    // was waived.
    const QString to = workspace.configurationFolder(newName);
    if (!QDir().rename(from, to))
        return fail(Error{ErrorKind::FileUnwritable,
                          messages.msg(Msg::ConfRenameFailed).arg(name, newName, QDir::toNativeSeparators(from))});
    return {};
}

Expected<void, DeleteFailure> deleteConfiguration(const Workspace& workspace, const QString& name, DeleteMode mode,
                                                  const MessageTable& messages)
{
    if (!isExistingConfiguration(workspace, name))
        return fail(DeleteFailure{false, refusedName(messages, name)});
    const QString folder = workspace.configurationFolder(name);
    if (mode == DeleteMode::ToTrash) {
        if (QFile::moveToTrash(folder))
            return {};
        // The folder is still whole where it was: no trash, or one that refused it.
        if (QFileInfo(folder).isDir())
            return fail(DeleteFailure{true, Error{ErrorKind::InputRefused, messages.msg(Msg::ConfNoTrash).arg(name)}});
    } else if (QDir(folder).removeRecursively()) {
        return {};
    }
    // Reached when removing for good failed, which may have deleted part of the contents already,
    // or when the trash reported failure and the folder is no longer there. noTrash is therefore
    // false: the configuration cannot be taken as untouched.
    return fail(
        DeleteFailure{false, Error{ErrorKind::FileUnwritable,
                                   messages.msg(Msg::ConfDeleteFailed).arg(name, QDir::toNativeSeparators(folder))}});
}

QStringList listConfigurations(const Workspace& workspace)
{
    QStringList names;
    QDirIterator it(workspace.projects(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The temporary folders of a copy or an import are no configurations, also on Windows,
        // where a leading dot does not hide a folder.
        if (info.isHidden() || info.fileName().startsWith(QLatin1String(kAssemblyPrefix)))
            continue;
        names.append(info.fileName());
    }
    // In alphabetical order without regard to case (the file system's order means nothing to
    // the user); names that differ only in case in the order of their characters.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // "alpha", "Beta", "beta" come in this order: case aside the last two are equal, and then
        // 'B' (66) goes before 'b' (98). The second comparison leaves no two different names
        // equal, so the result is the same on each run.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

int searchConfiguration(const QStringList& names, const QString& name)
{
    const QString wanted = upperAsciiOnly(name);
    // The first match wins even if a later one is exact: "demo" looked up in "DEMO", "demo" gives
    // 0.
    for (int i = 0; i < names.size(); ++i) {
        if (upperAsciiOnly(names.at(i)) == wanted)
            return i;
    }
    return -1;
}

} // namespace marvex
