#include "foundation/Workspace.h"

#include <QDir>

namespace marvex {

Workspace::Workspace(const QString& root)
    : root_(QDir::cleanPath(QDir(root).absolutePath()))
{
}

QString Workspace::master() const { return QDir(root_).filePath(QStringLiteral("MASTER")); }
QString Workspace::projects() const { return QDir(root_).filePath(QStringLiteral("PROJECTS")); }
QString Workspace::language() const { return QDir(root_).filePath(QStringLiteral("LANGUAGE")); }
QString Workspace::settingsFile() const { return QDir(root_).filePath(QStringLiteral("Marvex.xml")); }
QString Workspace::program(const QString& fileName) const { return QDir(root_).filePath(fileName); }

QString Workspace::configurationFolder(const QString& name) const
{
    // Joined by hand: QDir::filePath would treat a name that is an absolute path as the
    // whole path.
    return projects() + QLatin1Char('/') + name;
}

void Workspace::createFolders() const
{
    // A --workspace folder that does not exist yet is made first.
    QDir().mkpath(root_);
    for (const QString& folder : {master(), projects(), language()})
        QDir().mkdir(folder);
}

} // namespace marvex
