#include "foundation/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace marvex {

Workspace::Workspace(const QString& root)
    : root_(QDir::cleanPath(QDir(root).absolutePath()))
{
}

QString Workspace::master() const
{
    return QDir(root_).filePath(QStringLiteral("MASTER"));
}
QString Workspace::projects() const
{
    return QDir(root_).filePath(QStringLiteral("PROJECTS"));
}
QString Workspace::language() const
{
    return QDir(root_).filePath(QStringLiteral("LANGUAGE"));
}
QString Workspace::settingsFile() const
{
    return QDir(root_).filePath(QStringLiteral("Marvex.xml"));
}
QString Workspace::program(const QString& fileName) const
{
    return QDir(root_).filePath(fileName);
}

QString Workspace::configurationFolder(const QString& name) const
{
    // Joined by hand: QDir::filePath would treat a name that is an absolute path as the
    // whole path.
    return projects() + QLatin1Char('/') + name;
}

Expected<void, WorkspaceProblem> Workspace::makeRoot(bool forWriting) const
{
    const QDir root(root_);
    if (QFileInfo(root_).exists() || QFileInfo(root_).isSymLink()) {
        if (!QFileInfo(root_).isDir())
            return fail(WorkspaceProblem{WorkspaceProblem::NotAFolder, {}});
    } else {
        // std::filesystem for the system's reason, which QDir::mkpath does not give.
        std::error_code error;
        std::filesystem::create_directories(root.filesystemAbsolutePath(), error);
        if (error)
            return fail(WorkspaceProblem{WorkspaceProblem::NotCreated, QString::fromLocal8Bit(error.message())});
    }
    if (forWriting) {
        QTemporaryFile probe(root.filePath(QStringLiteral("marvex-XXXXXX")));
        if (!probe.open())
            return fail(WorkspaceProblem{WorkspaceProblem::NotWritable, probe.errorString()});
    }
    return {};
}

void Workspace::createFolders() const
{
    // A --workspace folder that does not exist yet is made first.
    QDir().mkpath(root_);
    for (const QString& folder : {master(), projects(), language()})
        QDir().mkdir(folder);
}

} // namespace marvex
