#pragma once
// An unreadable file that is about to be replaced is first kept beside itself, so that nothing
// the user had is lost: as path + ".bad", or path + ".bad.1", ".bad.2", ... when that name is
// taken (an earlier copy is never replaced). A file that cannot be kept is left as it is.
// Marvex.xml, ParGen.xml and sdo.xml all go through here.
#include "foundation/Result.h"

#include <QString>

namespace marvex {

class MessageTable;

// Keeps the file under the first free name; returns the copy's path. On failure the text
// names the copy that could not be made (with the reason), or the names that are all taken,
// and says that the file is left as it is: the caller must not write it.
Result<QString> keepUnreadableFile(const QString& path, const MessageTable& messages);

// The note shown once an unreadable file has been kept: "<file> could not be read; it is kept
// as <copy>." with native separators.
QString keptFileNote(const QString& path, const QString& keptAs, const MessageTable& messages);

} // namespace marvex
