#pragma once
// The check of a configuration's sdo.xml as the access dialog runs it after loading: the
// hardware generation, the area sizes and the default port from ParGen.xml (each with its
// default), then every failing check of the read list's rows and of the write list's rows.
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
    // Remarks that do not make the check fail: a list holding more than 512 rows, of which
    // only the first 512 are checked.
    QStringList notes;
};

// Fails, saying where, when sdo.xml cannot be read completely: not at all, or its load stopped
// part-way. A ParGen.xml that cannot be read gives the defaults here (its own check reports it).
Result<SdoCheckReport> checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages);

} // namespace marvex
