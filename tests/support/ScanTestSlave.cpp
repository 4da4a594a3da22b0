/*
 * Builds the answers of a Modbus TCP slave from a ScanMap. The script checks each request in a
 * fixed order: unit, identification, table, address range; the first check that fails decides the
 * exception or the silence. Only a read that passes them all gets data, computed from table and
 * address by scanMapValue, so a test can work out the expected value with the same function.
 */
#include "ScanTestSlave.h"

namespace marvex::test {

namespace {

// Modbus sends the high byte first: 0x1234 becomes 12 34.
void putWord(QByteArray& bytes, int value)
{
    bytes += char((value >> 8) & 0xFF);
    bytes += char(value & 0xFF);
}

// The whole read must lie inside one range. With ranges 0-9 and 10-19, a read of 5-14 is refused
// although each address is covered.
bool readable(const std::vector<std::pair<int, int>>& ranges, int first, int last)
{
    for (const auto& [a, b] : ranges)
        if (first >= a && last <= b)
            return true;
    return false;
}

// An exception sets the top bit of the function code: function 3 is refused as 0x83, followed by
// the code.
QByteArray exceptionPdu(int function, int code)
{
    QByteArray pdu;
    pdu += char(function | 0x80);
    pdu += char(code);
    return pdu;
}

// The identification objects of a read device id code from an object on: 1 the basic (0-2),
// 2 the regular (up to 6), at most per objects an answer.
QByteArray identificationPdu(const ScanMap& map, int code, int from)
{
    const int upTo = code == 1 ? 2 : 6;
    std::vector<std::pair<int, QByteArray>> objects;
    for (const auto& object : map.identification)
        if (object.first >= from && object.first <= upTo)
            objects.push_back(object);
    const bool more = int(objects.size()) > map.objectsPerAnswer;
    if (more)
        objects.resize(std::size_t(map.objectsPerAnswer));
    QByteArray pdu;
    pdu += char(43);
    pdu += char(14);
    pdu += char(code);
    pdu += char(code);
    pdu += char(more ? 0xFF : 0x00);
    // The id to ask for next. With objects 0 to 6 and three per answer, the first answer carries
    // 0, 1, 2 and names 3. The id need not exist, as the next request takes the objects from there
    // on; this relies on the identification list being in ascending order.
    pdu += char(more ? objects.back().first + 1 : 0);
    pdu += char(objects.size());
    for (const auto& [id, value] : objects) {
        pdu += char(id);
        pdu += char(value.size());
        pdu += value;
    }
    return pdu;
}

} // namespace

int scanMapValue(int table, int address)
{
    return table < 2 ? address % 2 : (100 * table + address) & 0xFFFF;
}

HostileSlave::Script scanMapScript(const ScanMap& map)
{
    // The map is captured by copy, so the script stays usable after the caller's ScanMap is gone.
    return [map](const Exchange& e) {
        const auto unit = map.units.find(e.unit);
        if (unit == map.units.end()) {
            if (map.otherUnits)
                e.reply(e.frameOf(exceptionPdu(e.function, *map.otherUnits)));
            return;
        }
        if (e.function == 43) {
            // The frame starts with the 7-byte Modbus TCP header; function and sub-function follow
            // at 7 and 8, then the id code at 9 and the first object at 10.
            const int code = quint8(e.frame[9]);
            const int from = quint8(e.frame[10]);
            e.reply(e.frameOf(map.identification.empty() ? exceptionPdu(43, 1) : identificationPdu(map, code, from)));
            return;
        }
        // Any other function, writes included, becomes -1 and is refused with exception 01.
        const int table = e.function == 1 ? 0 : e.function == 2 ? 1 : e.function == 3 ? 2 : e.function == 4 ? 3 : -1;
        const auto ranges = unit->second.tables.find(table);
        if (table < 0 || ranges == unit->second.tables.end()) {
            e.reply(e.frameOf(exceptionPdu(e.function, 1)));
            return;
        }
        if (!readable(ranges->second, e.address, e.address + e.quantity - 1)) {
            e.reply(e.frameOf(exceptionPdu(e.function, 2)));
            return;
        }
        QByteArray pdu(1, char(e.function));
        if (table < 2) {
            // Rounded up to whole bytes, the spare bits staying 0. The first address goes into the
            // lowest bit: three coils from address 3 hold 1, 0, 1 and give 0x05.
            QByteArray bits((e.quantity + 7) / 8, '\0');
            for (int k = 0; k < e.quantity; ++k)
                if (scanMapValue(table, e.address + k))
                    bits[k / 8] = char(quint8(bits[k / 8]) | (1 << (k % 8)));
            pdu += char(bits.size());
            pdu += bits;
        } else {
            pdu += char(2 * e.quantity);
            for (int k = 0; k < e.quantity; ++k)
                putWord(pdu, scanMapValue(table, e.address + k));
        }
        e.reply(e.frameOf(pdu));
    };
}

} // namespace marvex::test
