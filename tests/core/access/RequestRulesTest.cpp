// The checks of the request rows: one table of cases for the bounds, the bytes a row occupies,
// the hardware generations and the rows that are not validated; then the exact texts.
#include "AccessTestSupport.h"
#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Expected texts in these tests are spelled out in English, so the table is filled with the
// built-in defaults first. Changing a default message means changing the literals compared below.
MessageTable englishMessages()
{
    MessageTable m;
    m.Load_Default_Messages();
    return m;
}

// The function answers the inverse question, so true in the table means rejected. A blank is
// tolerated before the first number but not after the last one, and a number may be written in
// hexadecimal with a leading $, as in $C0 for 192. An empty part, as in "1..2.3" or "192.168.1.",
// makes the address invalid.
TEST(IpNotValid, AcceptsFourIntegersInRange)
{
    const struct {
        const char* text;
        bool notValid;
    } cases[] = {
        {"192.168.1.125", false}, {"0.0.0.0", false},   {"255.255.255.255", false}, {" 10.1.1.1", false},
        {"$C0.168.1.1", false},   {"", true},           {"192.168.1", true},        {"1.2.3.4.5", true},
        {"256.1.1.1", true},      {"1.2.3.-1", true},   {"1..2.3", true},           {"1.2.3.4 ", true},
        {"a.b.c.d", true},        {"192.168.1.", true},
    };
    // The text is printed in quotes so that a failing case with a leading or trailing blank can be
    // recognised in the output.
    for (const auto& c : cases)
        EXPECT_EQ(IP_Not_Valid(QString::fromUtf8(c.text)), c.notValid) << '"' << c.text << '"';
}

// Whether a type counts as bits depends on the list too: Input Status is a bit type when reading
// but not when writing. The point limits also differ by list, 125 against 123 for registers and
// 2000 against 1968 for bits.
TEST(TypeClasses, BitTypesPerListIgnoringCaseAndBlanks)
{
    EXPECT_TRUE(isBitType(SdoList::Read, QStringLiteral(" coil STATUS ")));
    EXPECT_TRUE(isBitType(SdoList::Read, QStringLiteral("Input Status")));
    EXPECT_FALSE(isBitType(SdoList::Write, QStringLiteral("Input Status")));
    EXPECT_FALSE(isBitType(SdoList::Read, QStringLiteral("HOLDING REGISTER")));
    EXPECT_EQ(maxPoints(SdoList::Read, RequestType::InputRegister), 125);
    EXPECT_EQ(maxPoints(SdoList::Read, RequestType::InputStatus), 2000);
    EXPECT_EQ(maxPoints(SdoList::Write, RequestType::HoldingRegister), 123);
    EXPECT_EQ(maxPoints(SdoList::Write, RequestType::CoilStatus), 1968);
}

// One enabled row built from a valid row with a few fields changed, and the first check that
// fails (0: the row passes) with its bound.
struct RowCase {
    const char* name;
    SdoList list;
    // 1 selects the hardware with the DIP switch. Other values select the one with jumpers, so the
    // cases with 0 and with 2 run under the same parameters.
    int hardType;
    // Size in bytes given to both the input and the output area, so a case works the same way for
    // either list. The highest valid Position is this value minus 1.
    int area;
    // Changes laid over the valid row; an empty list tests that row as it is.
    Fields fields;
    int check;
    // Compared only for checks 6 (NPoint) and 9 (Position), whose limit varies with type, list,
    // hardware or area. Failures of other checks must carry no bound.
    std::int64_t bound = 0;
};

// Each case pins one side of a limit, often with a neighbour on the other side. Several also fix
// the order of the checks: an Input Status row in the write list with 124 points must report the
// type (4), not the count (6), and an area of 0 bytes must report the Position (9) before the byte
// count (11).
TEST(RowChecks, FirstFailingCheckOfARow)
{
    // A register takes two bytes: from Position 240, 2 registers fill bytes 240 to 243 and fit an
    // area of 244, while 3 reach byte 245. Bits are packed from the start bit: 2 bits from bit 6
    // stay in byte 243, from bit 7 they spill into 244. Older hardware counts from bit 0, so 8
    // bits still fit byte 243. Areas of 250 and 246 are exactly 125 * 2, 2000 / 8 and 1968 / 8
    // bytes. For addresses, 65534 + 2 = 65536 passes and 65535 + 2 fails.
    const RowCase cases[] = {
        {"valid register row", SdoList::Read, 1, 244, {}, 0},
        {"address with three parts", SdoList::Read, 1, 244, {{R_IP, "192.168.1"}}, 1},
        {"port 65536", SdoList::Read, 1, 244, {{R_Port, "65536"}}, 2},
        {"port 65535", SdoList::Write, 1, 244, {{R_Port, "65535"}}, 0},
        {"slave id 0", SdoList::Write, 1, 244, {{R_Slave_ID, "0"}}, 3},
        {"slave id 256", SdoList::Read, 1, 244, {{R_Slave_ID, "256"}}, 3},
        {"type blank", SdoList::Read, 1, 244, {{R_Type, " "}}, 4},
        {"address 65536", SdoList::Read, 1, 244, {{R_Address_Mod, "65536"}}, 5},
        {"address empty", SdoList::Write, 0, 244, {{R_Address_Mod, ""}}, 5},
        {"read register NPoint 125", SdoList::Read, 1, 250, {{R_NPoint, "125"}}, 0},
        {"read register NPoint 126", SdoList::Read, 1, 244, {{R_NPoint, "126"}}, 6, 125},
        {"read register in capitals", SdoList::Read, 1, 244, {{R_Type, "HOLDING REGISTER"}, {R_NPoint, "126"}}, 6, 125},
        {"read NPoint 0", SdoList::Read, 1, 244, {{R_NPoint, "0"}}, 6, 125},
        {"read NPoint no number", SdoList::Read, 0, 244, {{R_NPoint, "ten"}}, 6, 125},
        {"read coils NPoint 2000", SdoList::Read, 1, 250, {{R_Type, "Coil Status"}, {R_NPoint, "2000"}}, 0},
        {"read inputs NPoint 2001", SdoList::Read, 1, 244, {{R_Type, "Input Status"}, {R_NPoint, "2001"}}, 6, 2000},
        {"write coils NPoint 1968", SdoList::Write, 1, 246, {{R_Type, "Coil Status"}, {R_NPoint, "1968"}}, 0},
        {"write coils NPoint 1969", SdoList::Write, 1, 244, {{R_Type, "Coil Status"}, {R_NPoint, "1969"}}, 6, 1968},
        {"write registers NPoint 124", SdoList::Write, 1, 244, {{R_NPoint, "124"}}, 6, 123},
        {"write input status is no type of the write list",
         SdoList::Write,
         1,
         244,
         {{R_Type, "Input Status"}, {R_NPoint, "124"}},
         4},
        {"type none of the four", SdoList::Read, 1, 244, {{R_Type, "Coils"}}, 4},
        {"write input register", SdoList::Write, 0, 244, {{R_Type, "input register"}}, 4},
        {"type with blanks and any case", SdoList::Read, 1, 244, {{R_Type, "\t coil STATUS "}}, 0},
        {"start bit 8", SdoList::Read, 1, 244, {{R_Type, "Coil Status"}, {R_Bit, "8"}}, 10},
        {"start bit -1", SdoList::Write, 1, 244, {{R_Type, "Coil Status"}, {R_Bit, "-1"}}, 10},
        {"register row's start bit is not read", SdoList::Read, 1, 244, {{R_Bit, "9"}}, 0},
        {"points end at address 65535", SdoList::Read, 1, 244, {{R_Address_Mod, "65534"}, {R_NPoint, "2"}}, 0},
        {"points run past address 65535", SdoList::Read, 1, 244, {{R_Address_Mod, "65535"}, {R_NPoint, "2"}}, 12},
        {"coils run past address 65535",
         SdoList::Write,
         0,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Mod, "65400"}, {R_NPoint, "200"}},
         12},
        {"read poll time 0", SdoList::Read, 1, 244, {{R_PollTime, "0"}}, 7},
        {"write poll time 0", SdoList::Write, 1, 244, {{R_PollTime, "0"}}, 0},
        {"poll time 100000001", SdoList::Write, 1, 244, {{R_PollTime, "100000001"}}, 7},
        {"max error 100000001", SdoList::Read, 1, 244, {{R_MaxError, "100000001"}}, 8},
        {"one bit at position 243", SdoList::Read, 1, 244, {{R_Type, "Input Status"}, {R_Address_Profi, "243"}}, 0},
        {"one register at position 243", SdoList::Read, 1, 244, {{R_Address_Profi, "243"}}, 11},
        {"position 244", SdoList::Read, 1, 244, {{R_Address_Profi, "244"}}, 9, 243},
        {"write position past a small output area", SdoList::Write, 1, 16, {{R_Address_Profi, "16"}}, 9, 15},
        {"area of 0 bytes", SdoList::Read, 1, 0, {}, 9, -1},
        {"bit row without start bit", SdoList::Read, 1, 244, {{R_Type, "Coil Status"}, {R_Bit, ""}}, 10},
        {"register row without start bit", SdoList::Read, 1, 244, {{R_Bit, ""}}, 0},
        {"registers end at byte 243", SdoList::Read, 1, 244, {{R_Address_Profi, "240"}, {R_NPoint, "2"}}, 0},
        {"registers end at byte 244", SdoList::Read, 1, 244, {{R_Address_Profi, "240"}, {R_NPoint, "3"}}, 11},
        {"bits from bit 7 end at byte 244",
         SdoList::Read,
         1,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Profi, "243"}, {R_Bit, "7"}, {R_NPoint, "2"}},
         11},
        {"bits from bit 6 end at byte 243",
         SdoList::Read,
         1,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Profi, "243"}, {R_Bit, "6"}, {R_NPoint, "2"}},
         0},
        {"older hardware ignores the start bit",
         SdoList::Read,
         0,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Profi, "243"}, {R_Bit, "7"}, {R_NPoint, "8"}},
         0},
        {"write coils from bit 7",
         SdoList::Write,
         1,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Profi, "243"}, {R_Bit, "7"}, {R_NPoint, "2"}},
         11},
        {"older hardware: 255 coils", SdoList::Read, 0, 244, {{R_Type, "Coil Status"}, {R_NPoint, "255"}}, 0},
        {"older hardware: 256 coils", SdoList::Write, 0, 244, {{R_Type, "Coil Status"}, {R_NPoint, "256"}}, 6, 255},
        {"write coils on older hardware",
         SdoList::Write,
         0,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Profi, "243"}, {R_Bit, "7"}, {R_NPoint, "2"}},
         0},
        {"older hardware skips port, id, poll, errors, start bit",
         SdoList::Read,
         0,
         244,
         {{R_Type, "Coil Status"}, {R_Port, ""}, {R_Slave_ID, ""}, {R_PollTime, ""}, {R_MaxError, ""}, {R_Bit, ""}},
         0},
        {"device type 2 skips them too",
         SdoList::Write,
         2,
         244,
         {{R_Type, "Coil Status"}, {R_Port, "x"}, {R_Slave_ID, "0"}, {R_PollTime, ""}, {R_MaxError, "-1"}, {R_Bit, ""}},
         0},
        {"device type 2 counts the start bit as 0",
         SdoList::Read,
         2,
         244,
         {{R_Type, "Coil Status"}, {R_Address_Profi, "243"}, {R_Bit, "7"}, {R_NPoint, "8"}},
         0},
    };
    for (const RowCase& c : cases) {
        // A new table for each case keeps the changes of one case from leaking into the next.
        RequestTable table(c.list);
        setValidRow(table, 1);
        // This must follow setValidRow, as it overwrites single cells of the row that call fills
        // in.
        setRow(table, 1, c.fields);
        AccessParameters params;
        params.hardware = c.hardType == 1 ? Hardware::WithDipSwitch : Hardware::WithJumper;
        params.NByte_IN = params.NByte_OUT = c.area;
        // With true as the last argument only the first failure comes back. The area of 0 bytes
        // depends on it, since such a row fails checks 9 and 11 together.
        const std::vector<RowCheckFailure> failures = checkRequestTable(table, params, true);
        if (c.check == 0) {
            // The streamed message is evaluated only when the expectation fails, so front() is not
            // called on an empty vector.
            EXPECT_TRUE(failures.empty()) << c.name << ": fails check " << int(failures.front().check);
            continue;
        }
        // ASSERT leaves the test here, which keeps failures[0] below from being read when nothing
        // was reported. The remaining cases are then not run.
        ASSERT_EQ(failures.size(), 1u) << c.name;
        EXPECT_EQ(int(failures[0].check), c.check) << c.name;
        if (c.check == 6 || c.check == 9)
            EXPECT_EQ(failures[0].bound, c.bound) << c.name;
        else
            EXPECT_FALSE(failures[0].bound) << c.name;
    }
}

// Starts with four empty cells and fills one after each check, so each round must report the next
// missing value. The same request then has to pass on older hardware with those cells still empty.
TEST(RowChecks, CurrentHardwareAsksForEveryHiddenValueOfATypedRequest)
{
    // A request typed into a blank row: Port, Slave ID, Poll Time and Max Error are empty.
    RequestTable table(SdoList::Read);
    setRow(table, 1,
           {{R_IP, "192.168.0.9"},
            {R_Type, "Input Register"},
            {R_Address_Mod, "0"},
            {R_NPoint, "4"},
            {R_Address_Profi, "10"}});
    // The area sizes keep their defaults here. The request needs bytes 10 to 17, four registers
    // from Position 10, so a smaller default input area would break this test.
    AccessParameters current;
    current.hardware = Hardware::WithDipSwitch;
    std::vector<int> order;
    // The values stand in the order of the checks. In another order the same check would be
    // reported again, because its cell would still be empty.
    for (const auto& [field, value] :
         Fields{{R_Port, "502"}, {R_Slave_ID, "1"}, {R_PollTime, "10"}, {R_MaxError, "0"}}) {
        const auto failures = checkRequestTable(table, current, true);
        ASSERT_EQ(failures.size(), 1u);
        order.push_back(int(failures[0].check));
        // Filled in only after the failure is recorded, so the next round gets past this check and
        // on to the next one.
        table.setText(1, field, QString::fromUtf8(value));
    }
    EXPECT_EQ(order, (std::vector<int>{2, 3, 7, 8}));
    EXPECT_TRUE(checkRequestTable(table, current, true).empty());

    RequestTable older(SdoList::Read);
    setRow(older, 1,
           {{R_IP, "192.168.0.9"},
            {R_Type, "Input Register"},
            {R_Address_Mod, "0"},
            {R_NPoint, "4"},
            {R_Address_Profi, "10"}});
    // Default parameters have to mean older hardware; with the current one the empty Port would
    // fail.
    EXPECT_TRUE(checkRequestTable(older, AccessParameters{}, true).empty());
}

// Rows 2, 3 and 6 hold addresses that would fail if they were looked at, so the single failure at
// row 4 shows that they were skipped.
TEST(RowChecks, OnlyEnabledRowsUpToTheFirstBlankAddressAreChecked)
{
    RequestTable table(SdoList::Read);
    setValidRow(table, 1);
    setRow(table, 2, {{R_Enable, "N"}, {R_IP, "999.1.1.1"}}); // disabled: not checked
    setRow(table, 3, {{R_Enable, ""}, {R_IP, "x"}});          // opened by Insert Row: not checked
    setRow(table, 3, {{R_Enable, " y "}, {R_IP, "x"}});       // not "Y": neither built nor checked
    // Starting from a valid row leaves NPoint as the only cell that can fail once it is set to 0.
    setValidRow(table, 4);
    setRow(table, 4, {{R_Enable, "Y"}, {R_NPoint, "0"}});          // enabled, fails
    setRow(table, 5, {{R_IP, ""}});                                // ends the list
    setRow(table, 6, {{R_Enable, "Y"}, {R_IP, "not an address"}}); // below the end
    AccessParameters params;
    params.hardware = Hardware::WithDipSwitch;
    const auto failures = checkRequestTable(table, params);
    ASSERT_EQ(failures.size(), 1u);
    // Rows are numbered from 1. The bound is 125 because the row asks for registers in the read
    // list.
    EXPECT_EQ(failures[0], (RowCheckFailure{4, RowCheck::Points, 125}));

    // Correcting this one cell must clear the whole result, which confirms that no other row adds
    // a failure.
    table.setText(4, R_NPoint, QStringLiteral("1"));
    EXPECT_TRUE(checkRequestTable(table, params).empty());
}

TEST(RowChecks, TextsAndOrderOfTheErrorBox)
{
    const MessageTable messages = englishMessages();
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    AccessParameters params;
    params.hardware = Hardware::WithDipSwitch;
    // With no output bytes, the valid Position of the write row fails as well, with an upper limit
    // of 0 - 1 = -1. This shows up only in the full listing at the end.
    params.NByte_OUT = 0;
    setValidRow(read, 1);
    setValidRow(read, 2);
    setValidRow(write, 1);
    read.setText(2, R_NPoint, QStringLiteral("126"));
    write.setText(1, R_IP, QStringLiteral("1.2.3"));

    // The read list comes first even though the write list fails at an earlier row.
    const auto firstText = [&] {
        const std::optional<RequestTablesFailure> first = firstRequestTablesFailure(read, write, params);
        return first ? failureText(first->list, first->failure, messages) : QString();
    };
    EXPECT_EQ(firstText(), QStringLiteral("Error row 2!! [Modbus Read] NPoint must be between 1 and 125"));

    // With the read list repaired, the search moves on to the write list.
    read.setText(2, R_NPoint, QStringLiteral("1"));
    EXPECT_EQ(firstText(),
              QStringLiteral("Error row 1!! [Modbus Write] Slave IP Address must be a valid TCP IP Address (Ex. "
                             "192.168.1.125)"));
    // The same failure with its list, for the dialog to show the cell.
    const std::optional<RequestTablesFailure> first = firstRequestTablesFailure(read, write, params);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->list, SdoList::Write);
    EXPECT_EQ(first->failure, (RowCheckFailure{1, RowCheck::SlaveIp, std::nullopt}));

    // Every failing check, row by row and check by check (the output of marvex-cli check).
    read.setText(1, R_Port, QString());
    // Position 300 breaks two rules at once, the limit of 243 and the room for the bytes that
    // follow, so the row reports both.
    read.setText(1, R_Address_Profi, QStringLiteral("300"));
    QStringList texts;
    for (const RequestTable* table : {&read, &write})
        for (const RowCheckFailure& f : readRequestList(*table, params).failures)
            texts << failureText(table->list(), f, messages);
    // Row 2 of the read list was repaired above and adds nothing. Within a row the texts follow
    // the check numbers: 2, 9, 11 for reading and 1, 9, 11 for writing.
    EXPECT_EQ(texts,
              (QStringList{
                  "Error row 1!! [Modbus Read] Port must be between 0 and 65535",
                  "Error row 1!! [Modbus Read] Position must be between 0 and 243",
                  "Error row 1!! [Modbus Read] Too many bytes to save starting from the Position indicate",
                  "Error row 1!! [Modbus Write] Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)",
                  "Error row 1!! [Modbus Write] Position must be between 0 and -1",
                  "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate",
              }));
}

// Each check names its field in its text, and points at that field for correction; the bytes
// counted from the Position point at the Position.
TEST(RowChecks, EveryCheckHasItsOwnMessageAndField)
{
    const MessageTable messages = englishMessages();
    // Entry i belongs to check number i + 1, so the order must follow the numbering of RowCheck.
    // The last text is longer because "Address" alone would also match the message of check 5.
    const struct {
        const char* text;
        RequestField field;
    } expected[] = {
        {"Slave IP Address", R_IP},
        {"Port", R_Port},
        {"Slave ID", R_Slave_ID},
        {"Type", R_Type},
        {"Address", R_Address_Mod},
        {"NPoint", R_NPoint},
        {"Poll Time", R_PollTime},
        {"Max Error", R_MaxError},
        {"Position", R_Address_Profi},
        {"Bit", R_Bit},
        {"Too many bytes", R_Address_Profi},
        {"Address + NPoint must not exceed 65536", R_Address_Mod},
    };
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        const QString tag =
            list == SdoList::Read ? QStringLiteral("!! [Modbus Read] ") : QStringLiteral("!! [Modbus Write] ");
        for (int check = 1; check <= 12; ++check) {
            // No bound is supplied, even for checks 6 and 9, whose texts contain one. Only the
            // start of each text is therefore compared.
            const RowCheckFailure failure{7, RowCheck(check), std::nullopt};
            const QString text = failureText(list, failure, messages);
            EXPECT_TRUE(
                text.startsWith(QStringLiteral("Error row 7") + tag + QString::fromUtf8(expected[check - 1].text)))
                << text.toStdString();
            // The field follows from the check alone: 9 and 11 both lead to the Position, 5 and 12
            // both to the Address.
            EXPECT_EQ(failure.field(), expected[check - 1].field) << text.toStdString();
        }
    }
}

// OK's question names the row that ends the list when it holds data of its own, and counts the
// rows with data below it; the tooltip of a row left out says why.
TEST(RowsLeftOut, QuestionAndTooltipNameTheRowThatEndsTheList)
{
    const MessageTable messages = englishMessages();
    // The three values are the row that ends the list, whether that row holds data itself, and how
    // many rows with data lie below it. The cases cover the three wordings: only rows below, only
    // the row itself, and both.
    const struct {
        SdoList list;
        RequestTable::RowsLeftOut left;
        const char* question;
    } cases[] = {
        {SdoList::Read,
         {4, false, 2},
         "Row 4 of the list \"Modbus Read\" has no Slave IP Address, so the list ends there and 2 row(s) with data "
         "below it will not be saved. Save anyway?"},
        {SdoList::Write,
         {1, true, 0},
         "Row 1 of the list \"Modbus Write\" holds data but no Slave IP Address, so the list ends there and this row "
         "will not be saved. Save anyway?"},
        {SdoList::Write,
         {3, true, 1},
         "Row 3 of the list \"Modbus Write\" holds data but no Slave IP Address, so the list ends there: this row and "
         "1 row(s) with data below it will not be saved. Save anyway?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsLeftOutQuestion(c.list, c.left, messages), QString::fromUtf8(c.question));

    // Row 1 is saved, row 2 has data but no address, row 3 is blank and row 4 has data below the
    // end.
    RequestTable table(SdoList::Write);
    setValidRow(table, 1);
    setRow(table, 2, {{R_Port, "abc"}});
    setRow(table, 4, {{R_Mnemonic, "spare"}});
    const QStringList notes{rowLeftOutNote(table, 1, messages), rowLeftOutNote(table, 2, messages),
                            rowLeftOutNote(table, 3, messages), rowLeftOutNote(table, 4, messages)};
    // A saved row and a blank row both get an empty note, since neither loses data. Row 2 is told
    // that it ends the list itself, while row 4 is pointed to row 2.
    EXPECT_EQ(notes, (QStringList{
                         QString(),
                         "This row is not saved: it has no Slave IP Address, so it ends the list above it.",
                         QString(),
                         "This row is not saved: row 2 has no Slave IP Address and ends the list above it.",
                     }));
}

} // namespace
} // namespace marvex::test
