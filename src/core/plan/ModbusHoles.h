#pragma once
// Holes: the addresses of a slave that answered a read with exception 02 (illegal data
// address). A request never reads across one. They are kept per configuration in holes.xml
// beside sdo.xml (no file: no holes), as are the rows the engineer pinned against the planner
// (plan.xml, Keep entries); sdo.xml itself stays as it is.
//
// The text form of a hole is A.B.C.D[:PORT]/UNIT/TABLE/FIRST-LAST, TABLE as the signals name
// it in any letter case (coil, discrete input, holding register, input register), the port
// 502 when it is left out, FIRST and LAST protocol addresses (0-based), FIRST-LAST inclusive
// (a single address may be written alone).
#include "core/access/SdoFile.h"
#include "core/params/CommunicationParameters.h"
#include "core/signals/SignalTypes.h"
#include "foundation/Result.h"

#include <QString>
#include <utility>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

struct ModbusHole {
    Ipv4Address slave;
    int port = kDefaultTcpPort;
    int unit = 1;
    ModbusTable table = ModbusTable::HoldingRegister;
    int first = 0; // the first address of the hole
    int last = 0;  // its last address, at least first

    // Whether the hole lies in the addresses [from, to] of that slave's table.
    bool touches(const Ipv4Address& s, int p, int u, ModbusTable t, int from, int to) const
    {
        return s == slave && p == port && u == unit && t == table && first <= to && from <= last;
    }
    bool operator==(const ModbusHole&) const = default;
};
using ModbusHoleList = std::vector<ModbusHole>;

// "10.0.0.7/1/holding register/100-109"; the port only when it is not 502
// ("10.0.0.7:1502/1/coil/5-5" is written "10.0.0.7:1502/1/coil/5").
QString holeText(const ModbusHole& hole);
// The hole a text gives (blanks at both ends passed over); the reason, naming the text, for
// any other text.
Expected<ModbusHole, QString> holeOf(const QString& text, const MessageTable& messages);

// The holes of both lists together, sorted by slave, port, unit, table and address, where the
// holes of one table of one slave that overlap or touch are one.
ModbusHoleList addHoles(ModbusHoleList list, const ModbusHoleList& more);

// The hole a read refused with exception 02 shows: the addresses it asked for, count of
// them from first (at least one).
ModbusHole holeOfRefusedRead(const Ipv4Address& slave, int port, int unit, ModbusTable table, int first, int count);

// A row of a list the planner leaves where it is.
struct PinnedRow {
    SdoList list = SdoList::Read;
    int row = 0; // 1..512
    bool operator==(const PinnedRow&) const = default;
    bool operator<(const PinnedRow& other) const
    {
        return std::pair(int(list), row) < std::pair(int(other.list), other.row);
    }
};
// "read:3", "write:12"; the list read in any letter case.
QString pinnedRowText(const PinnedRow& pinned);
Expected<PinnedRow, QString> pinnedRowOf(const QString& text, const MessageTable& messages);

// The files beside sdo.xml.
QString holesPath(const ActiveConfiguration& configuration);
QString planPath(const ActiveConfiguration& configuration);

// holes.xml: root Holes, one element Hole per hole with the attributes Slave, Port, Unit,
// Table, First and Last. A missing file is no holes and no error; a file that cannot be read
// fails with ErrorKind::FileUnreadable, an entry that is no hole with ErrorKind::InputRefused.
Expected<ModbusHoleList, Error> loadHoles(const QString& path, const MessageTable& messages);
// Writes the file in one step; on failure the old file stays.
Result<> saveHoles(const QString& path, const ModbusHoleList& holes);

// plan.xml: root Plan, one element Keep per pinned row with the attributes List (read,
// write) and Row. Missing, unreadable and refused as loadHoles.
Expected<std::vector<PinnedRow>, Error> loadPinnedRows(const QString& path, const MessageTable& messages);
Result<> savePinnedRows(const QString& path, const std::vector<PinnedRow>& pinned);

} // namespace marvex
