// The grid's block edits of Set Access on the lists themselves: a paste at the edges of the
// table and of its shown columns, a clear beside check boxes, the copied block pasted back,
// and Undo and Redo giving back the exact lists, one step per paste or clear.
#include "AccessTestSupport.h"
#include "core/access/RequestListEdits.h"
#include "core/access/RequestProblems.h"
#include "core/access/RequestRules.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace marvex::test {
namespace {

// The shown columns of a list's grid: every one on the current hardware, the older
// hardware's own on the hardware with jumper.
std::vector<bool> shownColumns(SdoList list, bool older)
{
    const RequestTable table(list);
    std::vector<bool> shown(std::size_t(table.fieldCount() + 1), true);
    for (int c = 1; c <= table.fieldCount(); ++c)
        shown[std::size_t(c)] = !older || shownOnOlderHardware(table.columnField(c));
    return shown;
}

struct RequestListEditsTest : ::testing::Test {
    RequestListEdits edits;
    RequestTable& read = edits.table(SdoList::Read);
    RequestTable& write = edits.table(SdoList::Write);

    void SetUp() override { load(); }
    // Three valid rows in each list, as loaded.
    void load()
    {
        read.clear();
        write.clear();
        for (int r = 1; r <= 3; ++r) {
            setValidRow(read, r);
            setValidRow(write, r);
            read.setText(r, R_Mnemonic, QStringLiteral("r%1").arg(r));
        }
        edits.loaded();
    }
    static int column(const RequestTable& table, RequestField field) { return table.fieldColumn(field); }
};

// Each case pastes into a list as loaded and names every field that changes; every other
// field of every row keeps its text.
TEST_F(RequestListEditsTest, PasteFillsTheShownCellsFromTheCurrentOneAndStopsAtTheEdges)
{
    struct Changed {
        int row;
        RequestField field;
        const char* text;
    };
    const struct Case {
        const char* name;
        SdoList list;
        bool older;
        const char* text;
        GridCell from;
        std::optional<RowSpan> rows;
        std::vector<Changed> changed;
    } cases[] = {
        {"two lines of two cells, LF",
         SdoList::Read,
         false,
         "a\tb\nc\td\n",
         {2, 6},
         RowSpan{2, 3},
         {{2, R_Address_Mod, "a"}, {2, R_NPoint, "b"}, {3, R_Address_Mod, "c"}, {3, R_NPoint, "d"}}},
        {"the same with CR LF",
         SdoList::Read,
         false,
         "a\tb\r\nc\td\r\n",
         {2, 6},
         RowSpan{2, 3},
         {{2, R_Address_Mod, "a"}, {2, R_NPoint, "b"}, {3, R_Address_Mod, "c"}, {3, R_NPoint, "d"}}},
        {"without the last line end",
         SdoList::Read,
         false,
         "a\tb\nc\td",
         {2, 6},
         RowSpan{2, 3},
         {{2, R_Address_Mod, "a"}, {2, R_NPoint, "b"}, {3, R_Address_Mod, "c"}, {3, R_NPoint, "d"}}},
        {"an empty line empties its cell",
         SdoList::Read,
         false,
         "a\n\n",
         {1, 13},
         RowSpan{1, 2},
         {{1, R_Mnemonic, "a"}, {2, R_Mnemonic, ""}}},
        {"cells past the last column are dropped",
         SdoList::Read,
         false,
         "x\ty\tz",
         {1, 13},
         RowSpan{1, 1},
         {{1, R_Mnemonic, "x"}}},
        {"lines past row 512 are dropped",
         SdoList::Write,
         false,
         "p\nq\nr\ns",
         {511, 14},
         RowSpan{511, 512},
         {{511, R_Mnemonic, "p"}, {512, R_Mnemonic, "q"}}},
        {"the columns the older hardware hides are passed over",
         SdoList::Read,
         true,
         "10.0.0.9\tCoil Status\t40",
         {1, 2},
         RowSpan{1, 1},
         {{1, R_IP, "10.0.0.9"}, {1, R_Type, "Coil Status"}, {1, R_Address_Mod, "40"}}},
        {"a start in a hidden column goes to the next shown one",
         SdoList::Write,
         true,
         "7",
         {1, 3},
         RowSpan{1, 1},
         {{1, R_Type, "7"}}},
        {"more cells than the list has columns",
         SdoList::Read,
         false,
         "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18",
         {1, 1},
         RowSpan{1, 1},
         {{1, R_Enable, "1"},
          {1, R_IP, "2"},
          {1, R_Port, "3"},
          {1, R_Slave_ID, "4"},
          {1, R_Type, "5"},
          {1, R_Address_Mod, "6"},
          {1, R_NPoint, "7"},
          {1, R_PollTime, "8"},
          {1, R_MaxError, "9"},
          {1, R_Address_Profi, "10"},
          {1, R_Bit, "11"},
          {1, R_Swap, "12"},
          {1, R_Mnemonic, "13"}}},
        {"an empty text", SdoList::Read, false, "", {1, 2}, std::nullopt, {}},
        {"a line end alone", SdoList::Read, false, "\r\n", {1, 2}, std::nullopt, {}},
        {"the row number column is no start", SdoList::Read, false, "a", {1, 0}, std::nullopt, {}},
        {"nor a column past the list's last", SdoList::Read, false, "a", {1, 14}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        RequestTable expected = edits.table(c.list);
        for (const Changed& ch : c.changed)
            expected.setText(ch.row, ch.field, QString::fromUtf8(ch.text));
        const RequestTable other = edits.table(c.list == SdoList::Read ? SdoList::Write : SdoList::Read);
        EXPECT_EQ(edits.paste(c.list, QString::fromUtf8(c.text), c.from, shownColumns(c.list, c.older)), c.rows);
        EXPECT_TRUE(edits.table(c.list) == expected);
        EXPECT_TRUE(edits.table(c.list == SdoList::Read ? SdoList::Write : SdoList::Read) == other);
        EXPECT_EQ(edits.changed(), !c.changed.empty());
    }
}

// A check box takes the pasted text as it is and shows what the gateway reads in it: Enable
// and Swap only "Y", OnChange "Y" or "y".
TEST_F(RequestListEditsTest, PastedCheckBoxTextsAreKeptAndTickedAsTheGatewayReadsThem)
{
    const QString texts = QStringLiteral("Y\tY\tY\nN\tN\tN\n1\t1\t1\nx\tx\tx\ny\ty\ty\n");
    // Enable, OnChange and Swap of the write list, the cells between them passed over as the
    // grid's hidden columns.
    std::vector<bool> shown(std::size_t(write.fieldCount() + 1), false);
    for (RequestField f : {R_Enable, R_OnChange, R_Swap})
        shown[std::size_t(column(write, f))] = true;
    ASSERT_EQ(edits.paste(SdoList::Write, texts, {1, 1}, shown), (RowSpan{1, 5}));
    const struct {
        const char* text;
        bool enableTicked;
        bool onChangeTicked;
    } expected[] = {
        {"Y", true, true}, {"N", false, false}, {"1", false, false}, {"x", false, false}, {"y", false, true}};
    int row = 0;
    for (const auto& e : expected) {
        ++row;
        SCOPED_TRACE(e.text);
        for (RequestField f : {R_Enable, R_OnChange, R_Swap})
            EXPECT_EQ(write.text(row, f), QString::fromUtf8(e.text));
        EXPECT_EQ(isFlagCellTicked(R_Enable, write.text(row, R_Enable)), e.enableTicked);
        EXPECT_EQ(isFlagCellTicked(R_Swap, write.text(row, R_Swap)), e.enableTicked);
        EXPECT_EQ(isFlagCellTicked(R_OnChange, write.text(row, R_OnChange)), e.onChangeTicked);
        EXPECT_EQ(write.text(row, R_IP), QString::fromUtf8(row <= 3 ? "192.168.1.10" : "")) << "passed over";
    }
}

// A clear empties the shown text cells of the block; check boxes and hidden columns keep
// their texts, whatever they hold.
TEST_F(RequestListEditsTest, ClearEmptiesTheShownTextCellsAndLeavesCheckBoxes)
{
    write.setText(1, R_Enable, QStringLiteral("x"));
    write.setText(2, R_OnChange, QStringLiteral("Y"));
    write.setText(2, R_Swap, QStringLiteral("1"));
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older hardware" : "current hardware");
        const RequestTable before = write;
        const std::vector<bool> shown = shownColumns(SdoList::Write, older);
        EXPECT_EQ(edits.clear(SdoList::Write, {1, 2, 1, write.fieldCount()}, shown), (RowSpan{1, 2}));
        for (int row = 1; row <= 3; ++row)
            for (int c = 1; c <= write.fieldCount(); ++c) {
                const RequestField f = write.columnField(c);
                const bool emptied = row <= 2 && shown[std::size_t(c)] && !isCheckBoxField(f);
                EXPECT_EQ(write.text(row, f), emptied ? QString() : before.text(row, f))
                    << "row " << row << " column " << c;
            }
        ASSERT_TRUE(edits.undo());
        EXPECT_TRUE(write == before);
    }
}

// The block around a selection leaves out the row numbers and hidden columns; what it copies
// pastes back into the same columns elsewhere.
TEST_F(RequestListEditsTest, ACopiedBlockPastesBackIntoTheSameColumns)
{
    const std::vector<bool> shown = shownColumns(SdoList::Read, true);
    const std::vector<GridCell> selected{{2, 0}, {1, 2}, {2, 6}, {1, 3}, {3, 11}};
    EXPECT_EQ(blockAround(selected, GridCell{5, 5}, shown), (CellBlock{1, 2, 2, 6}));
    EXPECT_EQ(blockAround({{1, 0}, {1, 3}}, GridCell{5, 5}, shown), (CellBlock{5, 5, 5, 5})) << "the current cell";
    EXPECT_EQ(blockAround({}, GridCell{5, 0}, shown), std::nullopt);
    EXPECT_EQ(blockAround({}, std::nullopt, shown), std::nullopt);

    read.setText(2, R_Type, QStringLiteral("Input Register"));
    const QString copied = blockText(read, {1, 2, 2, 6}, shown);
    EXPECT_EQ(copied, QStringLiteral("192.168.1.10\tHolding Register\t0\n192.168.1.10\tInput Register\t0\n"));
    ASSERT_EQ(edits.paste(SdoList::Read, copied, {7, 2}, shown), (RowSpan{7, 8}));
    for (int c = 2; c <= 6; ++c)
        for (int row : {1, 2})
            EXPECT_EQ(read.text(row + 6, read.columnField(c)),
                      shown[std::size_t(c)] ? read.text(row, read.columnField(c)) : QString())
                << "row " << row << " column " << c;
}

// Every edit is one step: Undo gives back the exact lists before it, Redo those after it,
// across both lists; an edit that changes nothing is no step, and a new load starts afresh.
TEST_F(RequestListEditsTest, UndoAndRedoGiveBackTheExactListsOneStepPerEdit)
{
    using Lists = std::pair<RequestTable, RequestTable>;
    const auto lists = [&] { return Lists{read, write}; };
    const std::vector<bool> all = shownColumns(SdoList::Read, false);
    std::vector<Lists> states{lists()};
    std::vector<std::optional<SdoList>> listOf{std::nullopt};
    const auto step = [&](SdoList list, auto&& edit) {
        edit();
        states.push_back(lists());
        listOf.emplace_back(list);
    };
    step(SdoList::Read, [&] { edits.paste(SdoList::Read, QStringLiteral("a\tb\nc\td\ne\tf\n"), {1, 12}, all); });
    step(SdoList::Write, [&] { edits.clear(SdoList::Write, {1, 3, 1, 14}, shownColumns(SdoList::Write, false)); });
    step(SdoList::Read, [&] {
        edits.beforeCellEdit(SdoList::Read);
        read.setText(4, R_IP, QStringLiteral("10.1.1.1"));
    });
    step(SdoList::Read, [&] {
        RequestTable imported(SdoList::Read);
        imported.clear();
        setValidRow(imported, 1);
        edits.replace(imported);
    });
    // Both lists at once (a plan of the requests) are one step, which shows the read list.
    step(SdoList::Read, [&] {
        RequestTable planRead = read;
        RequestTable planWrite = write;
        planRead.setText(2, R_Mnemonic, QStringLiteral("planned"));
        planWrite.deleteRow(1);
        EXPECT_TRUE(edits.replaceBoth(planRead, planWrite));
    });
    step(SdoList::Read, [&] { EXPECT_TRUE(edits.edit(SdoList::Read, [](RequestTable& t) { t.deleteRow(1); })); });

    // Pasting what is there already, or a clear of empty cells, is no step.
    EXPECT_TRUE(edits.paste(SdoList::Write, QStringLiteral("Y"), {1, 1}, all));
    EXPECT_EQ(edits.clear(SdoList::Write, {1, 1, 2, 2}, all), (RowSpan{1, 1}));
    EXPECT_FALSE(edits.edit(SdoList::Read, [](RequestTable&) {}));
    EXPECT_FALSE(edits.replaceBoth(read, write));
    ASSERT_TRUE(lists() == states.back());

    for (std::size_t i = states.size() - 1; i > 0; --i) {
        EXPECT_EQ(edits.undo(), listOf[i]) << "undo of step " << i;
        EXPECT_TRUE(lists() == states[i - 1]) << "undo of step " << i;
    }
    EXPECT_EQ(edits.undo(), std::nullopt);
    EXPECT_FALSE(edits.changed());
    for (std::size_t i = 1; i < states.size(); ++i) {
        EXPECT_EQ(edits.redo(), listOf[i]) << "redo of step " << i;
        EXPECT_TRUE(lists() == states[i]) << "redo of step " << i;
    }
    EXPECT_EQ(edits.redo(), std::nullopt);
    EXPECT_TRUE(edits.changed());

    edits.loaded();
    EXPECT_FALSE(edits.changed());
    EXPECT_EQ(edits.undo(), std::nullopt);
    EXPECT_TRUE(lists() == states.back());
}

// Fill Down copies the top row's cells of the block; Fill Series counts Address_Mod on by the
// points of the row above and Position by the bytes it takes (its bits where Start Bit
// counts). Each case fills rows 1 .. 4 of the read list from row 1 as given, over the
// columns from..to; row 5 is never touched.
TEST_F(RequestListEditsTest, FillDownCopiesTheTopRowAndFillSeriesCountsOn)
{
    using Column = std::vector<const char*>;
    const struct Case {
        const char* name;
        FillKind kind;
        Hardware hardware;
        std::vector<std::pair<RequestField, const char*>> top;
        RequestField from;
        RequestField to;
        std::vector<std::pair<RequestField, Column>> rows; // rows 1 .. 4 afterwards
    } cases[] = {
        {"down copies every cell of the block",
         FillKind::Down,
         Hardware::WithDipSwitch,
         {{R_Address_Mod, "100"}, {R_NPoint, "4"}},
         R_Address_Mod,
         R_NPoint,
         {{R_Address_Mod, {"100", "100", "100", "100"}}, {R_NPoint, {"4", "4", "4", "4"}}}},
        {"series of registers: address by points, position by two bytes a point",
         FillKind::Series,
         Hardware::WithDipSwitch,
         {{R_Address_Mod, "100"}, {R_NPoint, "4"}, {R_Address_Profi, "10"}},
         R_Type,
         R_Address_Profi,
         {{R_Address_Mod, {"100", "104", "108", "112"}}, {R_Address_Profi, {"10", "18", "26", "34"}}}},
        {"series of bits with Start Bit: by bits, Start Bit following",
         FillKind::Series,
         Hardware::WithDipSwitch,
         {{R_Type, "Coil Status"}, {R_NPoint, "10"}, {R_Address_Profi, "0"}, {R_Bit, "3"}},
         R_Type,
         R_Bit,
         {{R_Address_Profi, {"0", "1", "2", "4"}}, {R_Bit, {"3", "5", "7", "1"}}}},
        {"series of bits where Start Bit does not count: by whole bytes",
         FillKind::Series,
         Hardware::WithJumper,
         {{R_Type, "Coil Status"}, {R_NPoint, "10"}, {R_Address_Profi, "0"}, {R_Bit, "3"}},
         R_Type,
         R_Bit,
         {{R_Address_Profi, {"0", "2", "4", "6"}}, {R_Bit, {"3", "3", "3", "3"}}}},
        {"series over Position only leaves Address_Mod as it was",
         FillKind::Series,
         Hardware::WithDipSwitch,
         {{R_Address_Mod, "7"}, {R_NPoint, "2"}, {R_Address_Profi, "1"}},
         R_Address_Profi,
         R_Address_Profi,
         {{R_Address_Mod, {"7", "0", "0", "0"}}, {R_Address_Profi, {"1", "5", "7", "9"}}}},
    };
    for (const Case& c : cases) {
        load();
        for (int r = 1; r <= 5; ++r)
            setValidRow(read, r);
        for (const auto& [field, text] : c.top)
            read.setText(1, field, QString::fromUtf8(text));
        edits.loaded();
        const RequestTable before = read;
        const CellBlock block{1, 4, column(read, c.from), column(read, c.to)};
        const FillResult filled =
            edits.fill(SdoList::Read, block, shownColumns(SdoList::Read, false), c.kind, c.hardware);
        EXPECT_EQ(filled.rows, (RowSpan{1, 4})) << c.name;
        EXPECT_EQ(filled.notANumber, std::nullopt) << c.name;
        for (const auto& [field, texts] : c.rows)
            for (int r = 1; r <= 4; ++r)
                EXPECT_EQ(read.text(r, field), QString::fromUtf8(texts[std::size_t(r - 1)])) << c.name << " row " << r;
        EXPECT_TRUE(read.row(5) == before.row(5)) << c.name;
        EXPECT_EQ(edits.undo(), SdoList::Read) << c.name;
        EXPECT_TRUE(read == before) << c.name << ": one step takes the fill back";
    }
}

// A series that meets a text it cannot count on from changes nothing and names the cell; a
// block of one row fills nothing.
TEST_F(RequestListEditsTest, FillSeriesRefusesTextsThatAreNoNumber)
{
    const std::vector<bool> shown = shownColumns(SdoList::Read, false);
    const CellBlock block{1, 3, column(read, R_Address_Mod), column(read, R_Address_Profi)};
    for (const auto& [field, text] :
         {std::pair{R_Address_Mod, "abc"}, std::pair{R_NPoint, ""}, std::pair{R_Address_Profi, "x"}}) {
        load();
        read.setText(1, field, QString::fromUtf8(text));
        edits.loaded();
        const RequestTable before = read;
        const FillResult filled = edits.fill(SdoList::Read, block, shown, FillKind::Series, Hardware::WithDipSwitch);
        EXPECT_EQ(filled.rows, std::nullopt) << text;
        EXPECT_EQ(filled.notANumber, (GridCell{1, column(read, field)})) << text;
        EXPECT_TRUE(read == before) << text;
        EXPECT_FALSE(edits.changed()) << text;
    }
    EXPECT_EQ(edits.fill(SdoList::Read, {2, 2, 1, 5}, shown, FillKind::Down, Hardware::WithDipSwitch).rows,
              std::nullopt);
}

// A paste names what the list's end leaves out: lines past row 512, cells past the last
// shown column.
TEST_F(RequestListEditsTest, PasteLeftOutCountsLinesAndCellsPastTheEnd)
{
    const std::vector<bool> all = shownColumns(SdoList::Read, false);
    const std::vector<bool> older = shownColumns(SdoList::Read, true);
    const int last = column(read, R_Mnemonic);
    EXPECT_EQ(pasteLeftOut(read, QStringLiteral("a\nb\nc\n"), {511, 1}, all), (PasteLeftOut{1, 0}));
    EXPECT_EQ(pasteLeftOut(read, QStringLiteral("a\tb\tc\r\nd\r\n"), {1, last}, all), (PasteLeftOut{0, 2}));
    EXPECT_EQ(pasteLeftOut(read, QStringLiteral("a\tb"), {1, last - 1}, all), (PasteLeftOut{0, 0}));
    // Hidden columns take no cell: the older hardware's list has fewer columns to the end.
    EXPECT_EQ(pasteLeftOut(read, QStringLiteral("a\tb\tc"), {1, column(read, R_Address_Profi)}, older),
              (PasteLeftOut{0, 1}));
    EXPECT_EQ(pasteLeftOut(read, QStringLiteral("a\tb\tc\nd\te\tf"), {512, last}, all), (PasteLeftOut{1, 2}));
}

// Find goes row by row over the shown cells, wraps at either end, comes back to its own cell
// last and skips check boxes and hidden columns.
TEST_F(RequestListEditsTest, FindWrapsAndSkipsCheckBoxesAndHiddenColumns)
{
    const std::vector<bool> all = shownColumns(SdoList::Read, false);
    const int mnemonic = column(read, R_Mnemonic);
    const int port = column(read, R_Port);
    const struct Case {
        const char* what;
        GridCell from;
        bool forward;
        std::optional<GridCell> found;
        bool older = false;
    } cases[] = {
        {"R2", {1, 1}, true, GridCell{2, mnemonic}},
        {"register", {1, mnemonic}, true, GridCell{2, column(read, R_Type)}},
        {"r3", {2, mnemonic}, true, GridCell{3, mnemonic}},
        {"r1", {3, mnemonic}, true, GridCell{1, mnemonic}},
        {"r3", {1, mnemonic}, false, GridCell{3, mnemonic}},
        {"r2", {2, mnemonic}, true, GridCell{2, mnemonic}},
        {"502", {1, 1}, true, GridCell{1, port}},
        {"502", {1, 1}, true, std::nullopt, true},
        {"Y", {1, 1}, true, std::nullopt},
        {"zzz", {1, 1}, false, std::nullopt},
        {"", {1, 1}, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findCell(read, QString::fromUtf8(c.what), c.from, c.forward,
                           c.older ? shownColumns(SdoList::Read, true) : all),
                  c.found)
            << c.what << " from " << c.from.row << "," << c.from.column;
}

// The problems kept row by row are what OK checks, after edits of single rows, a row that
// moves the end of the list and a disabled row.
TEST_F(RequestListEditsTest, ProblemsKeptRowByRowAreTheChecksOfTheWholeList)
{
    AccessParameters params;
    params.hardware = Hardware::WithDipSwitch;
    RequestProblems problems;
    problems.recheck(read, params);
    EXPECT_TRUE(problems.failures().empty());
    const struct Step {
        int row;
        RequestField field;
        const char* text;
    } changes[] = {
        {2, R_Port, "abc"},    {3, R_Address_Mod, "70000"}, {3, R_NPoint, "0"}, {2, R_IP, ""},
        {2, R_IP, "10.0.0.1"}, {3, R_Enable, "N"},          {2, R_Port, "502"}, {3, R_Enable, "Y"},
    };
    for (const Step& step : changes) {
        read.setText(step.row, step.field, QString::fromUtf8(step.text));
        problems.recheckRows(read, params, step.row, step.row);
        EXPECT_EQ(problems.failures(), checkRequestTable(read, params)) << step.row << " " << step.text;
    }
    ASSERT_TRUE(problems.cellFailure(3, R_Address_Mod));
    EXPECT_EQ(problems.cellFailure(3, R_Address_Mod)->check, RowCheck::Address);
    EXPECT_EQ(problems.cellFailure(3, R_NPoint)->check, RowCheck::Points);
    EXPECT_EQ(problems.cellFailure(3, R_Port), std::nullopt);
    // A text being typed is checked with its row, the list staying as it is.
    const RequestTable before = read;
    const int port = column(read, R_Port);
    const std::optional<RowCheckFailure> typed = RequestProblems::typedFailure(read, params, {1, port}, "70000");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->check, RowCheck::Port);
    EXPECT_EQ(RequestProblems::typedFailure(read, params, {1, port}, "502"), std::nullopt);
    EXPECT_EQ(RequestProblems::typedFailure(read, params, {3, column(read, R_Mnemonic)}, "x"), std::nullopt)
        << "a field no check reads";
    EXPECT_TRUE(read == before);

    read.setText(1, R_IP, QString());
    problems.recheckRows(read, params, 1, 1);
    EXPECT_EQ(problems.cellFailure(3, R_NPoint), std::nullopt) << "past the end of the list";
    EXPECT_EQ(RequestProblems::typedFailure(read, params, {3, column(read, R_NPoint)}, "0"), std::nullopt);
}

} // namespace
} // namespace marvex::test
