#include "core/shell/Configurations.h"

#include "foundation/Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace marvex {

namespace {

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

CreateResult createConfiguration(const Workspace& workspace, const QString& name)
{
    if (name.isEmpty())
        return {false, Msg::NameEmpty};
    const QString folder = workspace.configurationFolder(name);
    if (!forbiddenOnWindows(name) && QFileInfo::exists(folder))
        return {false, Msg::NameFolderExists};
    if (forbiddenOnWindows(name) || !QDir().mkdir(folder))
        return {false, Msg::NameNotValid};
    QDir().mkpath(folder + QStringLiteral("/bin"));
    CreateResult created;
    created.ok = true;
    return created;
}

QStringList listConfigurations(const Workspace& workspace)
{
    QStringList names;
    // Unsorted: the dialog keeps the file system's order.
    QDirIterator it(workspace.projects(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isHidden())
            continue;
        names.append(info.fileName());
    }
    return names;
}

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
