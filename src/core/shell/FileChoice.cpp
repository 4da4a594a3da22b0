/*
 * Chooses the folder a file dialog starts in and builds the file names it works with. startFolder
 * and keepFolder share the map lastFolders and both go through fileKindKey, so each kind has its
 * own entry. withFilterExtension relies on filterExtension and adds nothing when that returns an
 * empty string.
 */
#include "core/shell/FileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace marvex {

QString fileKindKey(FileKind kind)
{
    // These keys end up in the settings file, so changing one orphans the folder already saved
    // under it.
    switch (kind) {
    case FileKind::Gsd: return QStringLiteral("gsd");
    case FileKind::Csv: return QStringLiteral("csv");
    case FileKind::Log: return QStringLiteral("log");
    case FileKind::Plc: return QStringLiteral("plc");
    case FileKind::Recording: return QStringLiteral("recording");
    case FileKind::Png: return QStringLiteral("png");
    }
    return QStringLiteral("file");
}

QString startFolder(const ProgramSettings& settings, FileKind kind, const QString& fallback)
{
    const auto kept = settings.lastFolders.find(fileKindKey(kind));
    // A folder deleted since it was kept is passed over, but its entry stays in the map.
    if (kept != settings.lastFolders.end() && !kept->second.isEmpty() && QFileInfo(kept->second).isDir())
        return kept->second;
    return fallback;
}

void keepFolder(ProgramSettings& settings, FileKind kind, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    settings.lastFolders[fileKindKey(kind)] = QFileInfo(chosenFile).absolutePath();
}

QString filterExtension(const QString& filter)
{
    // The patterns are inside the parentheses, or the whole filter without them.
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = inParentheses.match(filter);
    const QString patterns = (match.hasMatch() ? match.captured(1) : filter).trimmed();
    // Only one pattern with one plain extension matches: "*.csv *.txt", "*.*" and "*.tar.gz" all
    // give an empty result.
    static const QRegularExpression onePattern(QStringLiteral("^\\*(\\.[A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch pattern = onePattern.match(patterns);
    return pattern.hasMatch() ? pattern.captured(1) : QString();
}

QString withFilterExtension(const QString& path, const QString& filter)
{
    const QString extension = filterExtension(filter);
    // "Plant.v2" already has the suffix "v2" and stays as it is, while "Plant" with "*.csv"
    // becomes "Plant.csv".
    if (path.isEmpty() || extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // "Plant." keeps its dot as the end of the name: the extension follows it without a second one.
    return path.endsWith(QLatin1Char('.')) ? path + extension.mid(1) : path + extension;
}

QString proposedFileName(const QString& configurationName, const QString& what, const QString& extension)
{
    // A name of blanks only counts as no configuration.
    const QString name = configurationName.trimmed();
    if (name.isEmpty())
        return (what.isEmpty() ? QStringLiteral("file") : what) + extension;
    return (what.isEmpty() ? name : name + QLatin1Char(' ') + what) + extension;
}

} // namespace marvex
