#pragma once
// An unreadable file that is about to be replaced is first kept beside itself as
// path + ".bad" (replacing an older copy), so that nothing the user had is lost. Marvex.xml,
// ParGen.xml and sdo.xml all go through here.
#include "foundation/Result.h"

#include <QString>

namespace marvex {

class MessageTable;

// Keeps the file; returns the copy's path. On failure the text says that the file was not
// replaced, and the caller must not write it.
Result<QString> keepUnreadableFile(const QString& path, const MessageTable& messages);

// The note shown once an unreadable file has been kept: "<file> could not be read; it is kept
// as <copy>." with native separators.
QString keptFileNote(const QString& path, const QString& keptAs, const MessageTable& messages);

} // namespace marvex
