/*
 * Places the enabled rows of a request list on an area's bytes and finds where they meet. A
 * rebuild has a fixed order: empty and size the area, place the rows one by one, then compare them
 * in pairs. Placing fills both the row list and the masks of each byte. The summary and the marks
 * read the masks, while lookups of a byte's rows search the row list and so also answer past the
 * area's end.
 */
#include "core/tables/AreaMap.h"

#include <algorithm>
#include <cmath>

namespace marvex {

// Cuts the row's run down to this byte, then shifts a mask of that many ones into place. A row of
// 6 bits from bit 12 gives 0xF0 in byte 1 and 0x03 in byte 2.
std::uint8_t PlacedRow::bitsIn(std::int64_t byte) const
{
    const std::int64_t from = std::max(firstBit, byte * 8);
    const std::int64_t to = std::min(firstBit + bitCount, byte * 8 + 8); // one past the last bit
    if (from >= to)
        return 0;
    const int low = int(from - byte * 8);
    const int count = int(to - from);
    return std::uint8_t(((1u << count) - 1u) << low);
}

void AreaMap::rebuild(const RequestTable& table, const AccessParameters& params)
{
    start(params);
    for (int r = 1; r <= RequestTable::MaxRows && !table.endsList(r); ++r) {
        const RequestRow& row = table.row(r);
        if (isRowEnabled(row))
            place(r, rowExtent(list_, row, params.hardware));
    }
    findOverlaps();
}

void AreaMap::rebuild(const std::vector<ModbusRequest>& requests, const AccessParameters& params)
{
    start(params);
    for (const ModbusRequest& request : requests)
        if (request.enabled)
            place(request.row, request.extent());
    findOverlaps();
}

void AreaMap::start(const AccessParameters& params)
{
    const int size = std::clamp(params.areaSize(list_), 0, MaxAreaBytes);
    rows_.clear();
    overlaps_.clear();
    pastEnd_.clear();
    bytes_.assign(std::size_t(size), AreaByte{});
}

void AreaMap::place(int row, const RowExtent& extent)
{
    if (extent.position < 0 || extent.points < 1 || extent.firstBit() < 0)
        return;
    const PlacedRow placed{row, extent.bits, extent.firstBit(), extent.bitCount()};
    rows_.push_back(placed);

    const std::int64_t size = this->size();
    const std::int64_t last = placed.lastByte();
    // Only bytes inside the area have a cell. With 10 bytes, a row on bytes 8 to 12 marks 8 and 9,
    // and 10 to 12 are noted as past the end.
    for (std::int64_t b = placed.firstByte(); b <= std::min<std::int64_t>(last, size - 1); ++b) {
        AreaByte& cell = bytes_[std::size_t(b)];
        const std::uint8_t bits = placed.bitsIn(b);
        // Must come before used takes the new bits, or the row would meet itself and all its bits
        // would count as shared.
        cell.shared |= std::uint8_t(cell.used & bits);
        cell.used |= bits;
        // The first row placed keeps the byte, so this is the lowest number when rows arrive in
        // ascending order.
        if (cell.rows++ == 0)
            cell.firstRow = row;
    }
    if (last >= size)
        pastEnd_.push_back({row, std::max<std::int64_t>(placed.firstByte(), size), last});
}

void AreaMap::findOverlaps()
{
    // Two rows overlap when their runs of bits meet. Sorted by first bit, a row can only meet
    // the rows after it that start before it ends.
    order_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        order_[i] = int(i);
    std::stable_sort(order_.begin(), order_.end(),
                     [this](int a, int b) { return rows_[std::size_t(a)].firstBit < rows_[std::size_t(b)].firstBit; });
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const PlacedRow& a = rows_[std::size_t(order_[i])];
        const std::int64_t end = a.firstBit + a.bitCount;
        for (std::size_t j = i + 1; j < order_.size(); ++j) {
            const PlacedRow& b = rows_[std::size_t(order_[j])];
            if (b.firstBit >= end)
                break;
            // b starts no earlier than a, so the shared bits begin at b's first bit. Row 3 on bits
            // 0 to 23 and row 1 on bits 16 to 31 give the pair 1 and 3, byte 2 only.
            const std::int64_t sharedEnd = std::min(end, b.firstBit + b.bitCount);
            const PlacedRow& low = a.row < b.row ? a : b;
            const PlacedRow& high = a.row < b.row ? b : a;
            overlaps_.push_back({low.row, high.row, b.firstBit / 8, (sharedEnd - 1) / 8});
        }
    }
    std::sort(overlaps_.begin(), overlaps_.end(), [](const RowOverlap& x, const RowOverlap& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
}

AreaSummary AreaMap::summary() const
{
    AreaSummary s;
    s.size = size();
    s.used = int(std::count_if(bytes_.begin(), bytes_.end(), [](const AreaByte& b) { return b.used != 0; }));
    s.free = s.size - s.used;
    s.overlaps = int(overlaps_.size());
    return s;
}

std::vector<const PlacedRow*> AreaMap::rowsAt(std::int64_t byte) const
{
    std::vector<const PlacedRow*> found;
    for (const PlacedRow& row : rows_)
        if (row.bitsIn(byte) != 0)
            found.push_back(&row);
    return found;
}

std::array<int, 8> AreaMap::bitOwners(std::int64_t byte) const
{
    std::array<int, 8> owners{};
    // Rows come in the order they were placed, and an owned bit is not handed on.
    for (const PlacedRow* row : rowsAt(byte)) {
        const std::uint8_t bits = row->bitsIn(byte);
        for (int bit = 0; bit < 8; ++bit)
            if ((bits >> bit) & 1u && owners[std::size_t(bit)] == 0)
                owners[std::size_t(bit)] = row->row;
    }
    return owners;
}

char AreaMap::mark(std::int64_t byte) const
{
    // The byte must lie inside the area. Shared is tested first because a byte with shared bits
    // can also be full.
    const AreaByte& b = bytes_[std::size_t(byte)];
    if (b.shared != 0)
        return 'X';
    if (b.used == 0)
        return '.';
    return b.used == 0xFF ? '#' : ':';
}

std::uint32_t rowColour(int row)
{
    // Hues a golden angle apart, light and not too saturated, so black text stays readable.
    const double hue = std::fmod(double(row) * 0.6180339887498949, 1.0) * 6.0;
    const double s = 0.45;
    const double v = 0.97;
    // The hue lies from 0 up to but not including 6, so the default case is sector 5. Row 1 has
    // hue 3.708, sector 3, and gives 0x88A9F7.
    const int sector = int(hue);
    const double f = hue - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    auto channel = [](double c) { return std::uint32_t(std::lround(c * 255.0)); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace marvex
