#pragma once
// Both request lists of a configuration with the values of ParGen.xml they depend on, read
// for the table tools (map, export, import, diff). Unlike the access dialog, which opens with
// what it could read, these tools refuse a file they cannot read completely: a map or a diff
// of half a file would mislead, and an import would lose the rows not read.
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "foundation/Result.h"

#include <QStringList>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

struct ConfigurationLists {
    AccessParameters params;
    RequestTable read{SdoList::Read};
    RequestTable write{SdoList::Write};
    // Remarks that refuse nothing: a list of more than 512 rows, of which only the first 512
    // are read.
    QStringList notes;
    // The rows past the 512th of a list were not read.
    bool truncated = false;

    const RequestTable& table(SdoList list) const { return list == SdoList::Read ? read : write; }
    RequestTable& table(SdoList list) { return list == SdoList::Read ? read : write; }
};

// Fails, with the reason, when ParGen.xml or sdo.xml cannot be read or sdo.xml's load stopped
// part-way. Missing files give the defaults and empty lists.
Result<ConfigurationLists> loadConfigurationLists(const ActiveConfiguration& configuration,
                                                  const MessageTable& messages);

} // namespace marvex
