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

// An unreadable file that is about to be replaced is first kept beside itself as
// path + ".bad" (replacing an older copy), so that nothing the user had is lost. Marvex.xml,
// ParGen.xml and sdo.xml all go through here. Returns the copy's path; on failure the text
// says that the file was not replaced, and the caller must not write it.
Result<QString> keepUnreadableFile(const QString& path);

// The note shown once an unreadable file has been kept: "<file> could not be read; it is kept
// as <copy>." with native separators.
QString keptFileNote(const QString& path, const QString& keptAs);

} // namespace marvex
