#pragma once
// One request of a configuration as typed values: a row of a request list once its texts
// passed the row checks (parseRequestRow in RequestRules.h), with what the gateway of the
// configuration's hardware does with it. The image builders, the check and the tools take
// requests in this form; RequestTable keeps the texts that Set Access edits.
#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "core/params/CommunicationParameters.h"

#include <QString>
#include <cstdint>

namespace marvex {

// Where a request's data lies in its PROFIBUS area. A register type takes 2 bytes per point from
// Position; a bit type takes NPoint bits from bit Start Bit of the byte at Position on. The one
// rule of a request's extent: the row check takes it from the values it read, the map of Set
// Access from a row's texts (rowExtent), the PLC variables from a ModbusRequest (extent()).
struct RowExtent {
    bool bits = false;         // a bit type
    std::int64_t position = 0; // Position
    std::int64_t points = 0;   // NPoint
    std::int64_t startBit = 0; // the Start Bit that counts (0 for a register type)
    // The last byte the row occupies: Position + 2 * NPoint - 1 for a register type,
    // Position + (NPoint + Start Bit - 1) div 8 for a bit type.
    std::int64_t lastByte = 0;

    // The row's bits counted from the area's first bit (bit 0 of byte 0): the first one and
    // how many.
    std::int64_t firstBit() const { return position * 8 + startBit; }
    std::int64_t bitCount() const { return bits ? points : 16 * points; }
};
// The extent of a bit or register type at that Position with NPoint points from Start Bit
// (ignored for a register type).
RowExtent rowExtentOf(bool bits, std::int64_t position, std::int64_t points, std::int64_t startBit);

struct ModbusRequest {
    SdoList list = SdoList::Read;
    int row = 0;         // its row in the list, 1..512
    bool enabled = true; // the hardware with jumper takes a disabled row into its image too
    Ipv4Address slave;
    int port = kDefaultTcpPort; // the hardware with jumper: the one port of ParGen.xml
    int unit = 1;               // Modbus unit identifier; 1 on the hardware with jumper
    RequestType type = RequestType::HoldingRegister;
    int function = 0;            // the Modbus function code (functionCodeOf)
    int address = 0;             // first register or status bit, 0..65535
    int points = 1;              // registers or status bits
    std::int64_t pollTimeMs = 0; // 0 on the hardware with jumper, which polls as fast as it can
    bool onChange = false;       // a write sent only when its data changed
    std::int64_t maxErrors = 0;
    int position = 0;  // first byte in its PROFIBUS area
    int startBit = 0;  // first bit in that byte: bit types on the hardware with DIP switch only
    bool swap = false; // the two bytes of each register exchanged (hardware with DIP switch)
    QString mnemonic;

    const ModbusFunction& modbusFunction() const;
    bool bits() const { return isBitRequestType(type); }
    // Bytes of the request's data in its PROFIBUS area (dataBytesOf).
    int dataBytes() const;
    // Where its data lies in its area.
    RowExtent extent() const { return rowExtentOf(bits(), position, points, startBit); }
    // The last byte of its area the request's data occupies.
    int lastByte() const { return int(extent().lastByte); }
    bool operator==(const ModbusRequest&) const = default;
};

} // namespace marvex
