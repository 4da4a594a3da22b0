#pragma once
// The check of a configuration's sdo.xml (readConfiguration's faults of that file): the
// hardware generation, the area sizes and the default port from ParGen.xml (each with its
// default), then every fault of the read list and of its rows, then of the write list.
#include "foundation/Result.h"

#include <QString>
#include <QStringList>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

// What the check found in the lists of a readable sdo.xml.
struct SdoCheckReport {
    // The error text of every failing check, read list first, row by row, check by check;
    // empty when the lists are valid (also when there is no sdo.xml).
    QStringList lines;
};

// Fails, saying where, when sdo.xml cannot be read completely: not at all, or its load stopped
// part-way. A ParGen.xml that cannot be read gives the defaults here (its own check reports it).
Result<SdoCheckReport> checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages);

} // namespace marvex
