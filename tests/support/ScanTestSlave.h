#pragma once
// A Modbus TCP slave with a register map that has holes, for the tests of the scan: a script
// for HostileSlave that answers each read from the map. A read that takes in an address the
// map does not hold is refused with exception 02; a table the unit has none of with exception
// 01; a unit not in the map with its own answer (silence by default). The device
// identification is answered from the objects given, in pieces of `objectsPerAnswer`, or
// refused with exception 01 when there are none. Every request is counted by function.
#include "HostileSlave.h"

#include <map>
#include <optional>
#include <vector>

namespace marvex::test {

// The value the map holds at an address of a table: register k of table t = 100 * t + k
// (16 bits), bit k = (k % 2 == 1).
int scanMapValue(int table, int address);

struct ScanMapUnit {
    // The readable ranges of each table (0 coils, 1 discrete inputs, 2 holding registers,
    // 3 input registers), first and last address; a table not in the map answers exception 01.
    std::map<int, std::vector<std::pair<int, int>>> tables;
};

struct ScanMap {
    std::map<int, ScanMapUnit> units;
    // What a unit not in the map gets: nullopt silence, else this exception code.
    std::optional<int> otherUnits;
    std::vector<std::pair<int, QByteArray>> identification; // id, bytes
    int objectsPerAnswer = 3;
};

// The script that answers from the map.
HostileSlave::Script scanMapScript(const ScanMap& map);

} // namespace marvex::test
