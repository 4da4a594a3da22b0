#pragma once
// Whole-file reading and writing for every file the program keeps. Writes are atomic (a
// temporary file in the same folder, then a rename), so a crash or a full disk never leaves
// half a file. Errors name the file and the reason.
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

namespace marvex {

Result<QByteArray> readWholeFile(const QString& path);

Result<> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Where an unreadable file is kept: path + ".bad".
QString badCopyPath(const QString& path);

// Copies a file to badCopyPath(path), replacing an older copy. Returns the copy's path; on
// failure the reason. The texts shown around it are in core/shell/KeptFiles.h.
Result<QString> copyAsBad(const QString& path);

} // namespace marvex
