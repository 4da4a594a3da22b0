// The row operations of the request lists and the grid rules that depend on them: delete,
// insert, copy and paste, the cell that Enter moves to and the heading hint of a column.
#include "AccessTestSupport.h"
#include "core/access/RequestTable.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace marvex::test {
namespace {

// Every row numbered in its Mnemonic so that moves are visible.
RequestTable numberedTable(SdoList list)
{
    RequestTable table(list);
    // No address is set, so these rows form no list in the sense of a save. The row operations
    // work on the full 512 rows regardless.
    for (int r = 1; r <= RequestTable::MaxRows; ++r)
        table.setText(r, R_Mnemonic, QString::number(r));
    return table;
}

TEST(RowOperations, DeleteMovesRowsUpAndEmptiesTheLastOne)
{
    RequestTable table = numberedTable(SdoList::Read);
    // Row 4 moves to 3 and so on up to 512, which moves to 511 and leaves row 512 to be emptied.
    table.deleteRow(3);
    EXPECT_EQ(table.text(2, R_Mnemonic), QStringLiteral("2"));
    EXPECT_EQ(table.text(3, R_Mnemonic), QStringLiteral("4"));
    EXPECT_EQ(table.text(511, R_Mnemonic), QStringLiteral("512"));
    // 13 is the number of columns of the read list; the write list has 14. An emptied row differs
    // from the blank rows a load prepares, whose Enable is "Y".
    EXPECT_EQ(table.rowTexts(512), QStringList(13, QString())) << "every field empty, Enable included";

    RequestTable last = numberedTable(SdoList::Write);
    // With no row below it there is nothing to move up, so just the row itself is emptied.
    last.deleteRow(512);
    EXPECT_EQ(last.text(511, R_Mnemonic), QStringLiteral("511"));
    EXPECT_EQ(last.rowTexts(512), QStringList(14, QString()));
}

TEST(RowOperations, InsertMovesRowsDownAndLosesTheLastOne)
{
    RequestTable table = numberedTable(SdoList::Read);
    // The old row 3 moves to 4 and 511 to 512; the text that was in 512 has no row left to go to.
    table.insertRow(3);
    EXPECT_EQ(table.rowTexts(3), QStringList(13, QString()));
    EXPECT_EQ(table.text(4, R_Mnemonic), QStringLiteral("3"));
    EXPECT_EQ(table.text(512, R_Mnemonic), QStringLiteral("511"));

    RequestTable last = numberedTable(SdoList::Read);
    // At the last row an insert has the same effect as a delete: row 512 is emptied and the rows
    // above stay.
    last.insertRow(512);
    EXPECT_EQ(last.text(511, R_Mnemonic), QStringLiteral("511"));
    EXPECT_EQ(last.rowTexts(512), QStringList(13, QString()));
}

TEST(RowOperations, RowTextsFollowTheColumnsOfEachList)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    setValidRow(write, 1);
    EXPECT_EQ(read.rowTexts(1), (QStringList{"Y", "192.168.1.10", "502", "1", "Holding Register", "0", "1", "1000", "0",
                                             "0", "0", "Y", "m"}));
    // The extra "N" after the poll time is OnChange, which the read list does not have.
    EXPECT_EQ(write.rowTexts(1), (QStringList{"Y", "192.168.1.10", "502", "1", "Holding Register", "0", "1", "1000",
                                              "N", "0", "0", "0", "Y", "m"}));
    // setRowTexts expects the order and number of texts that rowTexts gives for the same list, so
    // the two together copy a row.
    write.setRowTexts(2, write.rowTexts(1));
    EXPECT_EQ(write.rowTexts(2), write.rowTexts(1));
    // Columns count from 1, as column 0 of the grid is the row number. From column 9 on the two
    // lists differ, because OnChange pushes the write fields one place along.
    EXPECT_EQ(read.columnField(9), R_MaxError);
    EXPECT_EQ(write.columnField(9), R_OnChange);
    // A field the list lacks gives -1, which must be checked before it serves as an index.
    EXPECT_EQ(read.fieldColumn(R_OnChange), -1);
    EXPECT_EQ(write.fieldColumn(R_Mnemonic), 14);
}

TEST(RowOperations, PasteDecision)
{
    RequestTable write(SdoList::Write);
    // Ticked or cleared boxes and a Mnemonic of blanks are not data, so this row may be
    // overwritten without a question.
    setRow(write, 2, {{R_Enable, "Y"}, {R_OnChange, "Y"}, {R_Swap, "N"}, {R_Mnemonic, "  "}});
    setRow(write, 3, {{R_Port, "502"}});
    const struct {
        const char* name;
        int row;
        bool copiedHere;
        // The number of copied texts. It must match the 14 columns of the write list; 13 texts
        // come from a read row and are refused.
        int count;
        PasteDecision decision;
    } cases[] = {
        {"nothing copied in this grid", 1, false, 14, PasteDecision::NothingCopied},
        {"row of the other grid", 1, true, 13, PasteDecision::WrongSize},
        {"blank row", 1, true, 14, PasteDecision::Paste},
        {"only check boxes and blanks", 2, true, 14, PasteDecision::Paste},
        {"row holding a port", 3, true, 14, PasteDecision::AskOverwrite},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decidePaste(write, c.row, c.copiedHere, c.count), c.decision) << c.name;
}

// The rows a save would leave out although they hold text: the row without a Slave IP Address
// that ends the list, when it holds text of its own, and those below it that hold text. Check
// boxes alone are no data: a blank row has Enable ticked already.
TEST(RowOperations, RowsHoldingTextThatTheSaveLeavesOut)
{
    using Left = RequestTable::RowsLeftOut;
    using Marks = std::vector<std::pair<int, RequestTable::LeftOut>>;
    constexpr auto EndsList = RequestTable::LeftOut::EndsList;
    constexpr auto BelowEnd = RequestTable::LeftOut::BelowEnd;
    const struct {
        const char* name;
        std::function<void(RequestTable&)> fill;
        // Gives the row that ends the list, whether that row holds text, and how many rows below
        // it do. Left{2, true, 1} means that row 2 loses its own text and one lower row loses its
        // text too. It is empty when no text would be lost.
        std::optional<Left> left;
        Marks marked; // the rows whose text is left out, and why
    } cases[] = {
        {"empty list", [](RequestTable&) {}, std::nullopt, {}},
        {"two rows, blank rows below",
         [](RequestTable& t) {
             setValidRow(t, 1);
             setValidRow(t, 2);
         },
         std::nullopt,
         {}},
        {"row opened by Insert Row above two",
         [](RequestTable& t) {
             // Row 2 stays blank and ends the list, so the valid rows 3 and 4 are lost.
             setValidRow(t, 1);
             setValidRow(t, 3);
             setValidRow(t, 4);
         },
         Left{2, false, 2},
         {{3, BelowEnd}, {4, BelowEnd}}},
        {"a blank address counts as none",
         [](RequestTable& t) {
             setValidRow(t, 1);
             setRow(t, 2, {{R_IP, " \t"}, {R_Mnemonic, "half typed"}});
             setRow(t, 9, {{R_Mnemonic, "far below"}});
         },
         Left{2, true, 1},
         {{2, EndsList}, {9, BelowEnd}}},
        {"below the end only check boxes and blanks",
         [](RequestTable& t) {
             setValidRow(t, 1);
             setRow(t, 2, {{R_Enable, "N"}, {R_IP, "  "}});
             // Enable "N" differs from the prepared "Y", yet this still does not count as text.
             setRow(t, 3, {{R_Enable, "N"}, {R_OnChange, "Y"}, {R_Swap, "N"}, {R_Mnemonic, "   "}});
         },
         std::nullopt,
         {}},
        {"the first row holds only a Port",
         [](RequestTable& t) {
             // Whether the text is a usable port makes no difference here; having text is enough.
             setRow(t, 1, {{R_Port, "abc"}});
         },
         Left{1, true, 0},
         {{1, EndsList}}},
        {"a request filled but for its address ends the list",
         [](RequestTable& t) {
             setValidRow(t, 1);
             setValidRow(t, 2);
             t.setText(2, R_IP, QString());
         },
         Left{2, true, 0},
         {{2, EndsList}}},
        {"one value in the last row",
         [](RequestTable& t) {
             // Row 1 is blank and ends the list at once, so a lone value 511 rows further down is
             // still reported.
             setRow(t, 512, {{R_Port, "502"}});
         },
         Left{1, false, 1},
         {{512, BelowEnd}}},
        {"every row in the list",
         [](RequestTable& t) {
             // A full table has no row that ends the list, so nothing can lie below an end.
             for (int r = 1; r <= RequestTable::MaxRows; ++r)
                 setValidRow(t, r);
         },
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        RequestTable write(SdoList::Write);
        c.fill(write);
        EXPECT_EQ(write.rowsLeftOut(), c.left) << c.name;
        Marks marked;
        // Going through the whole table also catches a mark on a row where none is expected, and
        // shows that the marks agree with the summary above.
        for (int r = 1; r <= RequestTable::MaxRows; ++r)
            if (write.rowLeftOut(r) != RequestTable::LeftOut::No)
                marked.emplace_back(r, write.rowLeftOut(r));
        EXPECT_EQ(marked, c.marked) << c.name;
    }
}

TEST(GridRules, EnterMovesToTheNextShownColumnThenTheNextRow)
{
    // Read grid on the older hardware: N, Enable, IP, (Port), (Slave ID), Type, Address,
    // NPoint, (Poll), (Errors), Position, (Start Bit), (Swap), Mnemonic.
    const std::vector<bool> older = {true, true,  true,  false, false, true,  true,
                                     true, false, false, true,  false, false, true};
    const std::vector<bool> all(14, true);
    // From column 10 of the older grid, 11 and 12 are hidden, so the next cell is 13. After the
    // last column comes column 1 of the next row, not the row number in column 0, and row 512
    // wraps to row 1.
    const struct {
        GridCell from;
        const std::vector<bool>* shown;
        GridCell to;
    } cases[] = {
        {{1, 1}, &all, {1, 2}},      {{1, 2}, &older, {1, 5}},  {{7, 10}, &older, {7, 13}}, {{7, 13}, &older, {8, 1}},
        {{512, 13}, &older, {1, 1}}, {{512, 13}, &all, {1, 1}}, {{20, 12}, &all, {20, 13}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextCellOnEnter(c.from, *c.shown), c.to) << c.from.row << "," << c.from.column;
}

TEST(GridRules, HeadingHintCountsOnlyShownColumns)
{
    const std::vector<bool> older = {true, true,  true,  false, false, true,  true,
                                     true, false, false, true,  false, false, true};
    // There is one hint for each shown column after the row number: 1, 2, 5, 6, 7, 10 and 13.
    // Column 10 is the sixth of these and takes the sixth text, 268.
    const QStringList narrowed = {"259", "260", "263", "264", "265", "268", "271"};
    EXPECT_EQ(headingHint(narrowed, older, 10), QStringLiteral("268")) << "Position is shown column 6";
    EXPECT_EQ(headingHint(narrowed, older, 13), QStringLiteral("271"));
    // The row number column has no hint of its own.
    EXPECT_EQ(headingHint(narrowed, older, 0), QString());
    EXPECT_EQ(headingHint(narrowed, older, 3), QString()) << "hidden column";
    const std::vector<bool> all(14, true);
    // With nothing hidden, column 8 needs an eighth text and there are seven, so the hint is
    // empty.
    EXPECT_EQ(headingHint(narrowed, all, 8), QString()) << "list too short";
}

} // namespace
} // namespace marvex::test
