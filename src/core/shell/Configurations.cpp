/*
 * Creates, opens, lists and finds configurations, each a folder in the workspace. Opening accepts
 * a plain name whose folder exists, while creating applies stricter naming rules and makes the
 * folder with its bin subfolder. Listing reads the disk on each call; searching works on a list
 * the caller already has.
 */
#include "core/shell/Configurations.h"

#include "core/lang/MessageTable.h"
#include "foundation/Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <algorithm>
#include <QFileInfo>

namespace marvex {

namespace {

bool forbiddenOnWindows(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    for (const QChar c : name) {
        // Control characters such as a tab (9) are refused too, while a blank (32) passes.
        if (c.unicode() < 32 || QStringLiteral("\\/<>:\"|?*").contains(c))
            return true;
    }
    return false;
}

// Shifts only a to z, by 32 (a, 97, becomes A, 65); a letter such as é is left as it is.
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

// Keeps the name a single path component, so that it cannot lead to a parent or nested folder.
bool isPlainConfigurationName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool isExistingConfiguration(const Workspace& workspace, const QString& name)
{
    return isPlainConfigurationName(name) && QFileInfo(workspace.configurationFolder(name)).isDir();
}

Result<ActiveConfiguration> openConfiguration(const Workspace& workspace, const QString& name,
                                              const MessageTable& messages)
{
    if (!isExistingConfiguration(workspace, name))
        return fail(messages.msg(Msg::ProjectNotValid) + QStringLiteral(": ") + name);
    return ActiveConfiguration{name, workspace.configurationFolder(name)};
}

Expected<QString, Msg> createConfiguration(const Workspace& workspace, const QString& name)
{
    if (name.isEmpty())
        return fail(Msg::NameEmpty);
    const QString folder = workspace.configurationFolder(name);
    // The name is tested before the disk, so that ".." is reported as not valid rather than as an
    // existing folder.
    if (!forbiddenOnWindows(name) && QFileInfo::exists(folder))
        return fail(Msg::NameFolderExists);
    // mkdir makes one level only, so a missing parent folder also ends in NameNotValid.
    if (forbiddenOnWindows(name) || !QDir().mkdir(folder))
        return fail(Msg::NameNotValid);
    QDir().mkpath(folder + QStringLiteral("/bin"));
    return folder;
}

QStringList listConfigurations(const Workspace& workspace)
{
    QStringList names;
    QDirIterator it(workspace.projects(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isHidden())
            continue;
        names.append(info.fileName());
    }
    // In alphabetical order without regard to case (the file system's order means nothing to
    // the user); names that differ only in case in the order of their characters.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Gives the index of the first match, or -1 for none: "BETA" in the list "Alpha", "beta" gives 1.
int searchConfiguration(const QStringList& names, const QString& name)
{
    const QString wanted = upperAsciiOnly(name);
    for (int i = 0; i < names.size(); ++i) {
        if (upperAsciiOnly(names.at(i)) == wanted)
            return i;
    }
    return -1;
}

} // namespace marvex
