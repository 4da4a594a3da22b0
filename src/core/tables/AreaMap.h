#pragma once
// The map of a PROFIBUS area: which bytes and bits the enabled rows of a request list take
// (the read list fills the input area, the write list takes from the output area), where two
// rows take the same bits, and which rows run past the area's end. Rows may overlap; the map
// shows it and refuses nothing. Rebuilt after every edit, so it keeps its storage between
// rebuilds.
#include "core/access/ModbusRequest.h"
#include "core/access/RequestRules.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace marvex {

// An enabled row placed in its area.
struct PlacedRow {
    int row = 0;               // the row number, 1..512
    bool bits = false;         // a bit type, drawn bit by bit
    std::int64_t firstBit = 0; // counted from bit 0 of byte 0
    std::int64_t bitCount = 0;

    std::int64_t firstByte() const { return firstBit / 8; }
    std::int64_t lastByte() const { return (firstBit + bitCount - 1) / 8; }
    // The bits of that byte the row takes (bit 0 the least significant); 0 when none.
    std::uint8_t bitsIn(std::int64_t byte) const;
};

// One byte of the area.
struct AreaByte {
    std::uint8_t used = 0;   // bits that a row takes
    std::uint8_t shared = 0; // bits that two rows or more take
    int rows = 0;            // rows that take bits of it
    int firstRow = 0;        // the lowest numbered of them; 0 when the byte is free
};

// Two rows that take the same bits, and the bytes those bits lie in.
struct RowOverlap {
    int first = 0;  // the lower row number
    int second = 0; // the higher one
    std::int64_t firstByte = 0;
    std::int64_t lastByte = 0;
    bool operator==(const RowOverlap&) const = default;
};

// The bytes of a row that lie past the area's end.
struct RowPastEnd {
    int row = 0;
    std::int64_t firstByte = 0;
    std::int64_t lastByte = 0;
    bool operator==(const RowPastEnd&) const = default;
};

struct AreaSummary {
    int size = 0;     // bytes of the area
    int used = 0;     // bytes of which a row takes at least one bit
    int free = 0;     // the other bytes
    int overlaps = 0; // pairs of rows that take the same bits
    bool operator==(const AreaSummary&) const = default;
};

class AreaMap {
public:
    // The most bytes an area is drawn with: the device's image buffer. A hand-edited
    // ParGen.xml may name any size; the checks refuse sizes past 244 anyway.
    static constexpr int MaxAreaBytes = 65536;

    explicit AreaMap(SdoList list = SdoList::Read)
        : list_(list)
    {
    }

    // Places the enabled rows of the table up to the end of its list, as the checks and the
    // save take them, in the area of the table's list (NByte_IN or NByte_OUT of params). A
    // row whose Position or NPoint is no number, or whose first bit lies before the area, is
    // not placed (the checks refuse it).
    void rebuild(const RequestTable& table, const AccessParameters& params);
    // Places the enabled requests, as read from the rows of the map's list (readRequestList),
    // in the same area: the requests passed the checks, so each lies where the gateway puts
    // its data.
    void rebuild(const std::vector<ModbusRequest>& requests, const AccessParameters& params);

    SdoList list() const { return list_; }
    int size() const { return int(bytes_.size()); }
    const std::vector<PlacedRow>& rows() const { return rows_; }
    const std::vector<AreaByte>& bytes() const { return bytes_; }
    // In the order of their first row, then their second.
    const std::vector<RowOverlap>& overlaps() const { return overlaps_; }
    // In row order.
    const std::vector<RowPastEnd>& pastEnd() const { return pastEnd_; }
    AreaSummary summary() const;

    // The rows that take bits of the byte, in row order.
    std::vector<const PlacedRow*> rowsAt(std::int64_t byte) const;
    // For bits 0..7 of the byte, the lowest numbered row that takes it; 0 for a free bit.
    std::array<int, 8> bitOwners(std::int64_t byte) const;
    // The mark of a byte in the text map: '.' free, '#' every bit taken, ':' some bits taken,
    // 'X' bits taken by two rows or more.
    char mark(std::int64_t byte) const;

private:
    void start(const AccessParameters& params);
    // Places one row; a row whose extent has no first bit in the area is left out.
    void place(int row, const RowExtent& extent);
    void findOverlaps();

    SdoList list_;
    std::vector<PlacedRow> rows_;
    std::vector<AreaByte> bytes_;
    std::vector<RowOverlap> overlaps_;
    std::vector<RowPastEnd> pastEnd_;
    std::vector<int> order_; // rows_ by first bit, kept for the next rebuild
};

// The colour a row is drawn in, 0xRRGGBB: light colours that lie far apart for neighbouring
// row numbers, so that adjacent rows can be told apart. The same in the window and the SVG.
std::uint32_t rowColour(int row);

} // namespace marvex
