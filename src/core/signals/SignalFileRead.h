#pragma once
// The reading of a configuration's signals.xml as the check and marvex-cli signals need it.
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QString>

namespace marvex {

class MessageTable;

// The signals the file at path holds, in file order; none when there is no file. Fails
// (FileUnreadable) for a file that cannot be read, saying where.
Expected<SignalList, Error> readSignalFile(const QString& path, const MessageTable& messages);

} // namespace marvex
