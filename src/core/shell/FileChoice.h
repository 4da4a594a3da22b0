#pragma once
// What every file dialog of the program shares: the folder it opens in (the last one used for
// that kind of file, kept in the program settings), the name it proposes after the open
// configuration, and the extension of its filter added to a chosen name that has none.
#include "core/shell/ProgramSettings.h"

#include <QString>

namespace marvex {

enum class FileKind { Gsd, Csv, Log, Plc, Recording, Png };

// The key of the kind in the settings file ("gsd", "csv", ...).
QString fileKindKey(FileKind kind);

// The folder a dialog for the kind opens in: the last one used when it still exists, otherwise
// fallback (the configuration's folder).
QString startFolder(const ProgramSettings& settings, FileKind kind, const QString& fallback);
// Keeps the folder of a chosen file as the kind's last folder.
void keepFolder(ProgramSettings& settings, FileKind kind, const QString& chosenFile);

// The extension a filter gives ("Text (*.txt)" and "*.txt" give ".txt"); none for a filter with
// several patterns or a wildcard extension.
QString filterExtension(const QString& filter);
// The path with the filter's extension added when its file name has no extension of its own.
QString withFilterExtension(const QString& path, const QString& filter);

// The name proposed for a file of the configuration: "Plant1 log.txt"; without a configuration
// only "log.txt". what may be empty ("Plant1.gsd").
QString proposedFileName(const QString& configurationName, const QString& what, const QString& extension);

} // namespace marvex
