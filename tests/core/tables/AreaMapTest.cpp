// The map of the PROFIBUS areas: the bytes and bits each type class takes on both hardware
// generations, overlaps between rows, rows past the area's end, and the text form.
#include "AccessTestSupport.h"
#include "core/tables/AreaMap.h"
#include "core/tables/AreaMapText.h"

#include <gtest/gtest.h>
#include <tuple>

namespace marvex::test {
namespace {

// An enabled row of the given type at a position, with NPoint and Start Bit.
void placeRow(RequestTable& table, int row, const char* type, const char* position, const char* points,
              const char* bit = "0")
{
    // The valid row has to come first: it fills the whole row, and the four fields under test then
    // replace its own. The other way round it would overwrite them.
    setValidRow(table, row);
    setRow(table, row, {{R_Type, type}, {R_Address_Profi, position}, {R_NPoint, points}, {R_Bit, bit}});
}

// Both maps place the same rows at the same bits, and draw the same bytes and overlaps.
void expectSameMap(const AreaMap& expected, const AreaMap& actual)
{
    // The sizes are asserted and not just expected, since the loops below index both maps by the
    // length of the first.
    ASSERT_EQ(expected.rows().size(), actual.rows().size());
    for (std::size_t i = 0; i < expected.rows().size(); ++i) {
        const PlacedRow& e = expected.rows()[i];
        const PlacedRow& a = actual.rows()[i];
        // Compared as one tuple, so a failure prints the row number together with its place in
        // bits.
        EXPECT_EQ(std::tuple(e.row, e.bits, e.firstBit, e.bitCount), std::tuple(a.row, a.bits, a.firstBit, a.bitCount));
    }
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t b = 0; b < expected.bytes().size(); ++b) {
        const AreaByte& e = expected.bytes()[b];
        const AreaByte& a = actual.bytes()[b];
        // The byte masks alone would not be enough: two maps can have the same bits used and
        // shared while different rows own them, which the row count and the first row bring out.
        EXPECT_EQ(std::tuple(e.used, e.shared, e.rows, e.firstRow), std::tuple(a.used, a.shared, a.rows, a.firstRow))
            << "byte " << b;
    }
    EXPECT_EQ(expected.overlaps(), actual.overlaps());
    EXPECT_EQ(expected.pastEnd(), actual.pastEnd());
}

// The map of a list's typed requests (readRequestList).
AreaMap typedMap(const RequestTable& table, const AccessParameters& params)
{
    AreaMap map(table.list());
    // This rebuild takes typed requests, where the tests otherwise hand over the table itself;
    // comparing the two maps shows that both ways place a row alike.
    map.rebuild(readRequestList(table, params).requests, params);
    return map;
}

// One row at a time in an otherwise empty area, so every used bit belongs to that row and the
// bytes on either side have to be free.
TEST(AreaMap, OccupancyPerTypeClassAndHardware)
{
    // Registers take two whole bytes a point and ignore the Start Bit: 3 points at byte 4 fill
    // bytes 4 to 9. Bit types take one bit a point: 3 coils at byte 2 from bit 6 take bits 6 and 7
    // there (0xC0) and bit 0 of byte 3 (0x01). The older hardware starts at bit 0 whatever the
    // field says, so the same row stays in byte 2 as 0x07.
    const struct {
        const char* what;
        SdoList list;
        // 0 is the older hardware and 1 the newer; only the newer one honours the Start Bit, and
        // only for bit types.
        int hardType;
        const char* type;
        const char* position;
        const char* points;
        const char* bit;
        std::int64_t firstByte;
        std::int64_t lastByte;
        // Masks with bit 0 as the lowest. A row that lies in a single byte has the same mask in
        // both fields, as the write coil at bit 7 with 0x80 twice.
        std::uint8_t firstBits; // bits taken in the first byte
        std::uint8_t lastBits;  // and in the last
    } cases[] = {
        {"holding registers", SdoList::Read, 1, "Holding Register", "4", "3", "5", 4, 9, 0xFF, 0xFF},
        {"input register, older hardware", SdoList::Read, 0, "Input Register", "0", "1", "0", 0, 1, 0xFF, 0xFF},
        {"coils from bit 6", SdoList::Read, 1, "Coil Status", "2", "3", "6", 2, 3, 0xC0, 0x01},
        {"coils, older hardware ignores Start Bit", SdoList::Read, 0, "Coil Status", "2", "3", "6", 2, 2, 0x07, 0x07},
        {"input status, two whole bytes", SdoList::Read, 1, "Input Status", "0", "16", "0", 0, 1, 0xFF, 0xFF},
        {"input status, 9 bits from bit 7", SdoList::Read, 1, "Input Status", "5", "9", "7", 5, 6, 0x80, 0xFF},
        {"input status, older hardware", SdoList::Read, 0, "Input Status", "5", "9", "7", 5, 6, 0xFF, 0x01},
        {"write coil at bit 7", SdoList::Write, 1, "Coil Status", "10", "1", "7", 10, 10, 0x80, 0x80},
        {"write holding registers", SdoList::Write, 0, "Holding Register", "1", "2", "3", 1, 4, 0xFF, 0xFF},
        {"input status is a register type in the write list", SdoList::Write, 1, "Input Status", "0", "1", "4", 0, 1,
         0xFF, 0xFF},
        {"type compared trimmed, any case", SdoList::Read, 1, " coil STATUS ", "0", "2", "1", 0, 0, 0x06, 0x06},
        {"Start Bit no number counts 0", SdoList::Read, 1, "Coil Status", "3", "1", "x", 3, 3, 0x01, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestTable table(c.list);
        placeRow(table, 1, c.type, c.position, c.points, c.bit);
        const AccessParameters params = accessParameters(c.hardType);
        AreaMap map(c.list);
        map.rebuild(table, params);
        // The checks below read the first placed row, so the case must stop here if the row was
        // not placed.
        ASSERT_EQ(map.rows().size(), 1u);
        const PlacedRow& row = map.rows()[0];
        EXPECT_EQ(row.firstByte(), c.firstByte);
        EXPECT_EQ(row.lastByte(), c.lastByte);
        // The map ends where the row check sees the row's last byte.
        EXPECT_EQ(row.lastByte(), rowExtent(c.list, table.row(1), params.hardware).lastByte);
        EXPECT_EQ(map.bytes()[std::size_t(c.firstByte)].used, c.firstBits);
        EXPECT_EQ(map.bytes()[std::size_t(c.lastByte)].used, c.lastBits);
        // Only the first and the last byte can be partly taken; whatever lies between them is
        // full.
        for (std::int64_t b = c.firstByte + 1; b < c.lastByte; ++b) {
            EXPECT_EQ(map.bytes()[std::size_t(b)].used, 0xFF) << "byte " << b;
        }
        // The byte after the row exists in every case: the area has 244 bytes and no row here ends
        // beyond byte 10.
        EXPECT_EQ(map.bytes()[std::size_t(c.lastByte + 1)].used, 0);
        if (c.firstByte > 0) {
            EXPECT_EQ(map.bytes()[std::size_t(c.firstByte - 1)].used, 0);
        }
        // Size, used, free, overlaps. The count is of bytes and not of bits, so the coil at bit 7
        // makes one byte used and leaves 243 free.
        EXPECT_EQ(map.summary(),
                  (AreaSummary{244, int(c.lastByte - c.firstByte + 1), 244 - int(c.lastByte - c.firstByte + 1), 0}));
        EXPECT_TRUE(map.overlaps().empty());
        // A row that passes the checks lies where its typed request lies.
        if (checkRequestTable(table, params).empty())
            expectSameMap(map, typedMap(table, params));
    }
}

// Rows 1, 2 and 3 meet in byte 3 on purpose: overlapping rows still pass checkRequestTable, so the
// two maps can be compared on their overlaps too.
TEST(AreaMap, TypedRequestsArePlacedAsTheirRowsAndDisabledOnesAreLeftOut)
{
    for (const int hardType : {0, 1}) {
        SCOPED_TRACE(hardType);
        RequestTable table(SdoList::Read);
        placeRow(table, 1, "Holding Register", "2", "1");
        placeRow(table, 2, "Coil Status", "3", "8", "4");
        placeRow(table, 3, "Input Status", "3", "4", "2");
        placeRow(table, 4, "Input Register", "1", "2"); // disabled: the older image holds it, the map not
        table.setText(4, R_Enable, QStringLiteral("N"));
        // Ends exactly with the 8-byte area on the newer hardware: 7 skipped bits and 11 points
        // make 18 bits, so bytes 5 to 7. On the older one the 11 points start at bit 0 and end in
        // byte 6.
        placeRow(table, 5, "Coil Status", "5", "11", "7");
        const AccessParameters params = accessParameters(hardType, 8);
        ASSERT_TRUE(checkRequestTable(table, params).empty());
        AreaMap texts(SdoList::Read);
        texts.rebuild(table, params);
        // Five rows were written and the disabled one is missing. The rows after it keep their
        // table numbers, so the last placed row is still row 5 in both maps.
        ASSERT_EQ(texts.rows().size(), 4u);
        expectSameMap(texts, typedMap(table, params));
    }
}

TEST(AreaMap, RegisterAndBitRowsOverlapOnlyWhereTheyShareBits)
{
    RequestTable table(SdoList::Read);
    placeRow(table, 1, "Holding Register", "2", "1");  // bytes 2 and 3
    placeRow(table, 2, "Coil Status", "3", "8", "4");  // byte 3 bits 4-7, byte 4 bits 0-3
    placeRow(table, 3, "Input Status", "3", "4", "0"); // byte 3 bits 0-3: beside row 2
    placeRow(table, 4, "Holding Register", "2", "1");  // disabled: not drawn
    table.setText(4, R_Enable, QStringLiteral("N"));
    placeRow(table, 5, "Holding Register", "abc", "1"); // no position: not placed
    table.setText(7, R_IP, QStringLiteral("10.0.0.1")); // past the end of the list
    placeRow(table, 7, "Holding Register", "2", "1");
    // An empty IP ends the list at row 6. Row 7 is complete and enabled and would lie on the bytes
    // of row 1, so it would show up in the overlaps below if the map read on past the gap.
    table.setText(6, R_IP, QString());

    AreaMap map(SdoList::Read);
    map.rebuild(table, accessParameters(1, 8));
    // Each overlap is the two rows, lower one first, then the first and last byte they share. Rows
    // 2 and 3 both lie in byte 3 but are no pair, since one has bits 4 to 7 and the other bits 0
    // to 3.
    EXPECT_EQ(map.overlaps(), (std::vector<RowOverlap>{{1, 2, 3, 3}, {1, 3, 3, 3}}));
    // Bytes 2, 3 and 4 are used, so 5 of 8 are free. The last number counts pairs of rows: both
    // overlaps lie in the same byte.
    EXPECT_EQ(map.summary(), (AreaSummary{8, 3, 5, 2}));
    // Row 2 shares the upper half with row 1 and row 3 the lower half. Together that is the whole
    // byte, though no bit is taken by all three rows.
    EXPECT_EQ(map.bytes()[3].shared, 0xFF);
    EXPECT_EQ(map.bytes()[3].rows, 3);
    EXPECT_EQ(map.bytes()[3].firstRow, 1);
    EXPECT_EQ(map.bytes()[4].shared, 0);
    EXPECT_EQ((std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}), map.bitOwners(3)); // the lowest row of each bit
    // Index 0 is bit 0 and an owner of 0 means a free bit. Row 2 has 8 points from bit 4, so its
    // last four fall into bits 0 to 3 of this byte.
    EXPECT_EQ((std::array<int, 8>{2, 2, 2, 2, 0, 0, 0, 0}), map.bitOwners(4));
    std::vector<int> atThree;
    for (const PlacedRow* r : map.rowsAt(3))
        atThree.push_back(r->row);
    EXPECT_EQ(atThree, (std::vector<int>{1, 2, 3}));
    // One byte of each sort: 1 is free, 2 is full, 3 is shared and 4 is only partly taken.
    const QString marks = QString(QLatin1Char(map.mark(1))) + QLatin1Char(map.mark(2)) + QLatin1Char(map.mark(3))
                          + QLatin1Char(map.mark(4));
    EXPECT_EQ(marks, QStringLiteral(".#X:"));

    // Two bit rows that share a byte but no bit do not overlap.
    RequestTable bits(SdoList::Write);
    placeRow(bits, 1, "Coil Status", "0", "4", "0");
    placeRow(bits, 2, "Coil Status", "0", "4", "4");
    AreaMap packed(SdoList::Write);
    packed.rebuild(bits, accessParameters(1));
    EXPECT_TRUE(packed.overlaps().empty());
    // The full mark speaks of the bits and not of a single owner: two rows of four coils fill this
    // byte between them.
    EXPECT_EQ(packed.mark(0), '#');
}

TEST(AreaMap, RowPastTheEndIsDrawnUpToTheEndAndListed)
{
    RequestTable table(SdoList::Write);
    placeRow(table, 1, "Holding Register", "8", "3"); // bytes 8..13 of a 10-byte area
    placeRow(table, 2, "Coil Status", "14", "1");     // wholly past the end
    AreaMap map(SdoList::Write);
    // The third argument is the size of the output area, the one a write list is measured against;
    // the 244 is for the input area.
    map.rebuild(table, accessParameters(1, 244, 10));
    EXPECT_EQ(map.size(), 10);
    // Row, then the first and last byte that do not fit. Row 1 starts inside, so its missing part
    // begins at the end of the area, byte 10; row 2 starts beyond it, so it is listed from its own
    // first byte, 14.
    EXPECT_EQ(map.pastEnd(), (std::vector<RowPastEnd>{{1, 10, 13}, {2, 14, 14}}));
    // Only bytes 8 and 9 count as used: what lies past the end adds neither to the used bytes nor
    // to the size.
    EXPECT_EQ(map.summary(), (AreaSummary{10, 2, 8, 0}));

    // The drawing has one mark a byte after the number of the line's first byte, with a gap after
    // eight. Rows past the end follow as sentences, row 2 among them although nothing of it could
    // be drawn.
    EXPECT_EQ(areaMapText(map, english()),
              QStringLiteral("Output area (write list): 10 bytes, 2 used, 8 free, 0 overlaps\n"
                             "    0  ........ ##\n"
                             "Row 1 runs past the end of the area: bytes 10 to 13\n"
                             "Row 2 runs past the end of the area: bytes 14 to 14\n"));
}

TEST(AreaMap, SizesFromAHandEditedFileAreBounded)
{
    RequestTable table(SdoList::Read);
    placeRow(table, 1, "Holding Register", "0", "1");
    AreaMap map(SdoList::Read);
    // A negative size counts as an empty area. The row is not lost: both its bytes are reported as
    // past the end.
    map.rebuild(table, accessParameters(1, -5));
    EXPECT_EQ(map.size(), 0);
    EXPECT_EQ(map.pastEnd(), (std::vector<RowPastEnd>{{1, 0, 1}}));
    // The same map is built again, so the size of 0 from before must not stick. The huge number is
    // cut to MaxAreaBytes, which keeps a number in a file from deciding how large the map grows.
    map.rebuild(table, accessParameters(1, 2000000000));
    EXPECT_EQ(map.size(), AreaMap::MaxAreaBytes);
}

TEST(AreaMap, NeighbouringRowsGetDistinctColours)
{
    // Only neighbours are compared, so colours may come back further down the list. The loop stops
    // one short of MaxRows because each step also asks for the next row.
    for (int row = 1; row < RequestTable::MaxRows; ++row)
        EXPECT_NE(rowColour(row), rowColour(row + 1)) << row;
}

} // namespace
} // namespace marvex::test
