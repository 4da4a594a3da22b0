// The PLC variables of the request rows: names made from the Mnemonics, the places and types
// each row type gives for each target, the comments, and the lists that are refused.
#include "AccessTestSupport.h"
#include "core/plc/PlcFiles.h"
#include "core/plc/PlcVariables.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// For this target a register needs an even byte to be a WORD, and the registers of a row become
// one array. A wider value needs a place divisible by its size: the cases below read a REAL at
// byte 4 but not at 2, and a LINT at 8 but no ULINT at 4.
constexpr PlcTarget kWordIndexed{true, true};
// Here a variable may start at any byte, so a WORD at 5 stays whole, but there are no arrays:
// three registers from byte 4 become three WORDs at 4, 6 and 8.
constexpr PlcTarget kByteAddressed{false, false};

// Swap is written as "N" here, so a test that wants exchanged bytes has to call setRow after this
// function, not before. The same goes for the Modbus address and the other fields that are no
// parameter.
void placeRow(RequestTable& table, int row, const char* type, const char* position, const char* points,
              const char* mnemonic, const char* bit = "0")
{
    // The valid row is laid down first and then overwritten field by field, so that a test differs
    // from it only in what it names.
    setValidRow(table, row);
    setRow(table, row,
           {{R_Type, type},
            {R_Address_Profi, position},
            {R_NPoint, points},
            {R_Bit, bit},
            {R_Swap, "N"},
            {R_Mnemonic, mnemonic}});
}

// A refused list is recorded as a failure and comes back empty, so a test that goes on to index
// the variables checks their number first where it matters.
std::vector<PlcVariable> variablesOf(const RequestTable& read, const RequestTable& write, PlcTarget target,
                                     const AccessParameters& params = accessParameters(), PlcBases bases = {})
{
    const Expected<PlcVariableList, Error> list =
        plcVariables(QStringLiteral("Line1"), read, write, params, bases, target, english());
    // EXPECT rather than ASSERT, because the fatal macros return without a value and can't be used
    // in a function that returns one.
    EXPECT_TRUE(list) << (list ? std::string() : list.error().text.toStdString());
    return list ? list->variables : std::vector<PlcVariable>{};
}

// name type byte.bit xcount, one per variable: "Level WORD 10", "Valve BOOL 3.6", "Temp WORDS 0x4".
QStringList placesOf(const std::vector<PlcVariable>& vars)
{
    QStringList out;
    for (const PlcVariable& v : vars) {
        QString place = v.name;
        // Only BOOL needs the bit and only an array needs the count, so those two have their own
        // form.
        switch (v.type) {
        case PlcType::Bool: place += QStringLiteral(" BOOL %1.%2").arg(v.byte).arg(v.bit); break;
        case PlcType::Byte: place += QStringLiteral(" BYTE %1").arg(v.byte); break;
        case PlcType::Word: place += QStringLiteral(" WORD %1").arg(v.byte); break;
        case PlcType::WordArray: place += QStringLiteral(" WORDS %1x%2").arg(v.byte).arg(v.count); break;
        // Types that come from signals land here under the name plcTypeName gives them, such as "T
        // REAL 4" or "Speed_bits_2 INT 8".
        default: place += QStringLiteral(" %1 %2").arg(plcTypeName(v)).arg(v.byte); break;
        }
        out << place;
    }
    return out;
}

// Two steps are checked side by side. plcIdentifier only cleans the text: accents go, ligatures
// become two letters, each run of other characters becomes one underscore, and none stays at the
// ends. plcNameOfRow then makes a usable name of it, with the list in front if the identifier
// starts with a digit or is reserved, or with list and row number if nothing is left.
TEST(PlcNames, MnemonicsBecomeIdentifiers)
{
    // "Flow (m³/h)" shows the cleaning: blank and bracket together give one underscore, the raised
    // 3 becomes a plain one, the slash gives the next underscore and the closing bracket vanishes,
    // which leaves Flow_m3_h.
    const struct {
        const char* mnemonic;
        const char* identifier;
        const char* readRow3; // plcNameOfRow for read row 3
    } cases[] = {
        {"Tank level", "Tank_level", "Tank_level"},
        {"  Füllstand Behälter  ", "Fullstand_Behalter", "Fullstand_Behalter"},
        {"Straße Œuvre Ærø", "Strasse_OEuvre_AEro", "Strasse_OEuvre_AEro"},
        {"Flow (m³/h)", "Flow_m3_h", "Flow_m3_h"},
        {"__a  --  b__", "a_b", "a_b"},
        {"pump_1", "pump_1", "pump_1"},
        {"2nd heater", "2nd_heater", "read_2nd_heater"},
        {"END_VAR", "END_VAR", "read_END_VAR"},
        {"word", "word", "read_word"},
        {"Ton", "Ton", "read_Ton"},
        // Keywords and the standard functions and blocks, in any case, typed forms and
        // conversions generated from the elementary types.
        {"On", "On", "read_On"},
        {"rtc", "rtc", "read_rtc"},
        {"SEMA", "SEMA", "read_SEMA"},
        {"PID", "PID", "read_PID"},
        {"int_to_real", "int_to_real", "read_int_to_real"},
        {"WORD_TO_INT", "WORD_TO_INT", "read_WORD_TO_INT"},
        {"TIME_OF_DAY_TO_LDATE_AND_TIME", "TIME_OF_DAY_TO_LDATE_AND_TIME", "read_TIME_OF_DAY_TO_LDATE_AND_TIME"},
        {"WORD_BCD_TO_UINT", "WORD_BCD_TO_UINT", "read_WORD_BCD_TO_UINT"},
        {"To_Real", "To_Real", "read_To_Real"},
        {"LREAL_TRUNC_DINT", "LREAL_TRUNC_DINT", "read_LREAL_TRUNC_DINT"},
        {"ADD_INT", "ADD_INT", "read_ADD_INT"},
        {"max_word", "max_word", "read_max_word"},
        {"SUB_DT_TIME", "SUB_DT_TIME", "read_SUB_DT_TIME"},
        {"CTU_UDINT", "CTU_UDINT", "read_CTU_UDINT"},
        // Near the reserved names but none.
        {"ON_1", "ON_1", "ON_1"},
        {"INT_TO", "INT_TO", "INT_TO"},
        {"Pump_TO_Tank", "Pump_TO_Tank", "Pump_TO_Tank"},
        {"ADD_Pump", "ADD_Pump", "ADD_Pump"},
        {"INT_REAL", "INT_REAL", "INT_REAL"},
        {"MAX_INT_INT_INT", "MAX_INT_INT_INT", "MAX_INT_INT_INT"},
        {"", "", "read_row_3"},
        {"+++", "", "read_row_3"},
        {"温度", "", "read_row_3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        // The texts hold umlauts and Chinese characters as UTF-8, so both sides are decoded as
        // such and not as Latin-1.
        EXPECT_EQ(plcIdentifier(QString::fromUtf8(c.mnemonic)), QString::fromUtf8(c.identifier));
        // The row number 3 shows only in the names of the last three cases, where no character of
        // the Mnemonic survives.
        EXPECT_EQ(plcNameOfRow(SdoList::Read, 3, QString::fromUtf8(c.mnemonic)), QString::fromUtf8(c.readRow3));
    }
    EXPECT_EQ(plcNameOfRow(SdoList::Write, 12, QString()), QStringLiteral("write_row_12"));
    // The 9 is the Mnemonic, not the row: a lone digit is still an identifier text and gets the
    // list in front, so the row number isn't used.
    EXPECT_EQ(plcNameOfRow(SdoList::Write, 1, QStringLiteral("9")), QStringLiteral("write_9"));
}

// Each case places one row in one list and compares the whole list of variables, so a variable too
// many fails as well as a wrong place.
TEST(PlcVariables, PlacesOfEachRowTypeForEachTarget)
{
    const struct {
        const char* what;
        SdoList list;
        // 1 is the hardware that uses the start bit of a coil row. With 0 the row always begins at
        // bit 0 of its byte, as the last case shows with a bit of 6 that gives 3.0 and 3.1.
        int hardType;
        const char* type;
        // A byte offset within the area of the list, not a register number: register k of a row
        // lies at position + 2k, so three registers from 4 lie at 4, 6 and 8.
        const char* position;
        const char* points;
        // Bits count on from here and carry into the next byte after 7: four points from 3.6 are
        // 3.6, 3.7, 4.0 and 4.1.
        const char* bit;
        PlcTarget target;
        // The first base is added to the places of the read list, the second to those of the write
        // list. Whether a word can be addressed is judged after the addition: position 2 with base
        // 1 gives byte 3 and is split into bytes, while base 256 gives 258 and keeps the array.
        PlcBases bases;
        QStringList places;
    } cases[] = {
        {"one register", SdoList::Read, 1, "Holding Register", "10", "1", "0", kWordIndexed, {}, {"V WORD 10"}},
        {"registers as an array", SdoList::Read, 1, "Input Register", "4", "3", "0", kWordIndexed, {}, {"V WORDS 4x3"}},
        {"registers one by one",
         SdoList::Read,
         1,
         "Input Register",
         "4",
         "3",
         "0",
         kByteAddressed,
         {},
         {"V_0 WORD 4", "V_1 WORD 6", "V_2 WORD 8"}},
        {"a word at an odd byte, byte addresses",
         SdoList::Write,
         1,
         "Holding Register",
         "5",
         "1",
         "0",
         kByteAddressed,
         {},
         {"V WORD 5"}},
        {"a word at an odd byte, word addresses",
         SdoList::Write,
         1,
         "Holding Register",
         "5",
         "2",
         "0",
         kWordIndexed,
         {},
         {"V_0_hi BYTE 5", "V_0_lo BYTE 6", "V_1_hi BYTE 7", "V_1_lo BYTE 8"}},
        {"an odd base makes an even position odd",
         SdoList::Read,
         1,
         "Holding Register",
         "2",
         "1",
         "0",
         kWordIndexed,
         {1, 0},
         {"V_hi BYTE 3", "V_lo BYTE 4"}},
        {"an even base keeps the array",
         SdoList::Read,
         1,
         "Holding Register",
         "2",
         "2",
         "0",
         kWordIndexed,
         {256, 0},
         {"V WORDS 258x2"}},
        {"one coil", SdoList::Write, 1, "Coil Status", "3", "1", "5", kWordIndexed, {}, {"V BOOL 3.5"}},
        {"bits across a byte",
         SdoList::Read,
         1,
         "Input Status",
         "3",
         "4",
         "6",
         kByteAddressed,
         {0, 0},
         {"V_0 BOOL 3.6", "V_1 BOOL 3.7", "V_2 BOOL 4.0", "V_3 BOOL 4.1"}},
        {"bits from the base on",
         SdoList::Write,
         1,
         "Coil Status",
         "0",
         "2",
         "7",
         kByteAddressed,
         {0, 100},
         {"V_0 BOOL 100.7", "V_1 BOOL 101.0"}},
        {"older hardware: the start bit does not count",
         SdoList::Read,
         0,
         "Coil Status",
         "3",
         "2",
         "6",
         kWordIndexed,
         {},
         {"V_0 BOOL 3.0", "V_1 BOOL 3.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        // The Mnemonic is a bare V, so whatever follows it in a name is the suffix under test: _0
        // for the point, _hi and _lo for the half of a register, or both as in V_0_hi.
        placeRow(c.list == SdoList::Read ? read : write, 1, c.type, c.position, c.points, "V", c.bit);
        const std::vector<PlcVariable> vars = variablesOf(read, write, c.target, accessParameters(c.hardType), c.bases);
        EXPECT_EQ(placesOf(vars), c.places);
        // What the gateway reads from the slaves is input to the PLC, and what it writes to them
        // is the PLC's output.
        for (const PlcVariable& v : vars)
            EXPECT_EQ(v.area, c.list == SdoList::Read ? PlcArea::Input : PlcArea::Output);
    }
}

// A comment has the request first, then remarks set off by "; ". The first row is made to collect
// the remarks on exchanged and split bytes, and the second has no Mnemonic, so its comment starts
// with the list instead of a name.
TEST(PlcVariables, CommentsNameTheRequestSwapAndOddBytes)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    // Position 1 is odd, so the word-indexed target has to split the register into two bytes.
    placeRow(read, 1, "Holding Register", "1", "1", "Speed");
    // The Modbus address is given in hexadecimal and the comment has to show it in decimal: 0x10
    // is 16.
    setRow(read, 1, {{R_IP, "10.0.0.7"}, {R_Port, "1502"}, {R_Slave_ID, "9"}, {R_Address_Mod, "0x10"}, {R_Swap, "Y"}});
    placeRow(write, 1, "Coil Status", "0", "2", "");
    setRow(write, 1, {{R_Address_Mod, "40"}});

    const std::vector<PlcVariable> vars = variablesOf(read, write, kWordIndexed);
    // Two bytes of the split register and two coils. The test stops here if the number differs,
    // since the lines below index up to 3.
    ASSERT_EQ(vars.size(), 4u);
    // Swapped: the low byte comes first.
    EXPECT_EQ(vars[0].name, QStringLiteral("Speed_lo"));
    EXPECT_EQ(vars[0].comment,
              QStringLiteral("Speed: read list, row 1, slave 10.0.0.7 port 1502 unit 9, function 3 (read holding "
                             "registers), Modbus address 16; the two bytes of each register are exchanged; low byte "
                             "of the register, which lies at an odd byte where no word can be addressed"));
    EXPECT_EQ(vars[1].name, QStringLiteral("Speed_hi"));
    EXPECT_EQ(vars[2].name, QStringLiteral("write_row_1_0"));
    // Two coils make it function 15, the one for multiple coils. The address is that of the single
    // variable, not of the request: the first coil has 40 and the second 41.
    EXPECT_EQ(vars[2].comment, QStringLiteral("write list, row 1, slave 192.168.1.10 port 502 unit 1, function 15 "
                                              "(write multiple coils), Modbus address 40"));
    EXPECT_TRUE(vars[3].comment.endsWith(QStringLiteral("Modbus address 41")));

    // The hardware with jumper sends neither port nor unit, and does not swap.
    const std::vector<PlcVariable> older = variablesOf(read, write, kWordIndexed, accessParameters(0));
    ASSERT_FALSE(older.empty());
    // The row still has Swap set to "Y". As this hardware ignores it, the high byte comes first
    // and the remark on the exchange has to be missing too.
    EXPECT_EQ(older[0].name, QStringLiteral("Speed_hi"));
    EXPECT_TRUE(older[0].comment.startsWith(QStringLiteral("Speed: read list, row 1, slave 10.0.0.7, function 3 (")));
    EXPECT_FALSE(older[0].comment.contains(QStringLiteral("exchanged")));

    // A Mnemonic with a line break stays one line in the comment.
    setRow(read, 1, {{R_Mnemonic, "Speed\r\nmotor 2"}});
    // The carriage return and the line feed each become a blank, hence the two blanks. A real line
    // break would end the comment's line in whatever is made from it.
    EXPECT_TRUE(variablesOf(read, write, kWordIndexed)[0].comment.startsWith(QStringLiteral("Speed  motor 2: ")));
}

// The remarks of each variable: its name and its comment after the request and address.
QStringList remarksOf(const std::vector<PlcVariable>& vars)
{
    QStringList remarks;
    // A variable without remarks leaves its name and the blank after it, which is why the expected
    // texts include "B_1 " and "D ".
    for (const PlcVariable& v : vars)
        remarks << v.name + QLatin1Char(' ') + v.comment.section(QStringLiteral("; "), 1);
    return remarks;
}

// Overlaps are found by the bits of each variable, but named by row. A_0 has bytes 0 and 1 and
// meets C only; A_1 has bytes 2 and 3 and meets C and the coil at 3.7; the coil at 4.0 lies past
// both. C meets two variables of row 1 and still names that row once.
TEST(PlcVariables, OverlapsAreNamedOnTheVariablesThatShareBits)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    placeRow(read, 1, "Holding Register", "0", "2", "A");  // bytes 0..3
    placeRow(read, 2, "Coil Status", "3", "2", "B", "7");  // 3.7 and 4.0
    placeRow(read, 3, "Holding Register", "1", "1", "C");  // bytes 1..2
    placeRow(write, 1, "Holding Register", "0", "1", "D"); // the other area: no overlap with A

    EXPECT_EQ(remarksOf(variablesOf(read, write, kByteAddressed)),
              QStringList({"A_0 overlaps row 3", "A_1 overlaps rows 2, 3", "B_0 overlaps row 1", "B_1 ",
                           "C overlaps row 1", "D "}));

    // Many rows on the bits of one word: the first four are named, then how many more.
    RequestTable bits(SdoList::Read);
    placeRow(bits, 1, "Holding Register", "10", "1", "W");
    // The row number doubles as the bit, so rows 2 to 7 take six different bits of byte 10, all
    // within the word W and none shared among themselves.
    for (int r = 2; r <= 7; ++r)
        placeRow(bits, r, "Coil Status", "10", "1", "Bit", QByteArray::number(r).constData());
    EXPECT_TRUE(variablesOf(bits, write, kByteAddressed)[0].comment.endsWith(
        QStringLiteral("; overlaps rows 2, 3, 4, 5 and 2 more")));
    // With five rows left, all five are named. The short form starts only when at least two rows
    // would be left over, as with the six above.
    setRow(bits, 7, {{R_Enable, "N"}});
    EXPECT_TRUE(
        variablesOf(bits, write, kByteAddressed)[0].comment.endsWith(QStringLiteral("; overlaps rows 2, 3, 4, 5, 6")));
}

// Rows that start at the same place don't get a variable each. The first row gives the name and
// the others are mentioned in its comment as "also", which is a different remark from the overlap
// of variables that start at different places.
TEST(PlcVariables, RowsStartingAtOnePlaceShareOneVariable)
{
    RequestTable write(SdoList::Write);
    // Seven rows at one register: one variable, its comment naming the others.
    RequestTable seven(SdoList::Read);
    // The names are R1 to R7, built from one digit, so the count of rows here has to stay below
    // ten.
    for (int r = 1; r <= 7; ++r)
        placeRow(seven, r, "Holding Register", "0", "1", QByteArray("R").append(char('0' + r)).constData());
    const std::vector<PlcVariable> one = variablesOf(seven, write, kWordIndexed);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, QStringLiteral("R1"));
    const QStringList parts = one[0].comment.split(QStringLiteral("; "));
    // One part for the row that gives the variable, four for the next rows in full, and one that
    // gathers the rest by number.
    ASSERT_EQ(parts.size(), 6);
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("R1: read list, row 1, "))) << parts[0].toStdString();
    // Part k belongs to row k + 1, because part 0 is row 1 itself.
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(parts[k].startsWith(QStringLiteral("also R%1: read list, row %1, ").arg(k + 1)))
            << parts[k].toStdString();
    EXPECT_EQ(parts[5], QStringLiteral("also rows 6, 7 at this place"));

    // A longer row at the same place: the one variable is its array; coils that meet at some
    // bits share those, and a row that took no place leaves its name free.
    RequestTable read(SdoList::Read);
    placeRow(read, 1, "Holding Register", "0", "1", "Level");
    // For the word-indexed target this makes the variable of row 1 four words long under the name
    // Level. With byte addresses only Levels_0 falls together with Level, so Levels_1 to Levels_3
    // remain at 2, 4 and 6.
    placeRow(read, 2, "Input Register", "0", "4", "Levels");    // bytes 0..7
    // With byte addresses this meets Levels_3 at byte 6 exactly and disappears into it. With the
    // array it starts at a place of its own, so it stays a variable and overlaps.
    placeRow(read, 3, "Holding Register", "6", "1", "Last");    // bytes 6..7
    placeRow(read, 4, "Coil Status", "10", "4", "Valves", "3"); // 10.3 .. 10.6
    // Its first two coils are Valves_2 and Valves_3, so only the other two get variables. They
    // keep their numbers within the row, Pump_2 and Pump_3, and aren't counted anew.
    placeRow(read, 5, "Coil Status", "10", "4", "Pump", "5");   // 10.5 .. 11.0
    placeRow(read, 6, "Holding Register", "0", "1", "Spare");   // at Level's place
    // Row 6 has the same Mnemonic but gave no variable, so this one is plain Spare and not
    // Spare_row7.
    placeRow(read, 7, "Holding Register", "12", "1", "Spare");  // its name is free
    for (const auto& [target, expected] :
         {std::pair{kWordIndexed, QStringList({"Level WORDS 0x4", "Last WORD 6", "Valves_0 BOOL 10.3",
                                               "Valves_1 BOOL 10.4", "Valves_2 BOOL 10.5", "Valves_3 BOOL 10.6",
                                               "Pump_2 BOOL 10.7", "Pump_3 BOOL 11.0", "Spare WORD 12"})},
          std::pair{kByteAddressed,
                    QStringList({"Level WORD 0", "Levels_1 WORD 2", "Levels_2 WORD 4", "Levels_3 WORD 6",
                                 "Valves_0 BOOL 10.3", "Valves_1 BOOL 10.4", "Valves_2 BOOL 10.5", "Valves_3 BOOL 10.6",
                                 "Pump_2 BOOL 10.7", "Pump_3 BOOL 11.0", "Spare WORD 12"})}}) {
        SCOPED_TRACE(target.wordIndexed);
        const std::vector<PlcVariable> vars = variablesOf(read, write, target);
        EXPECT_EQ(placesOf(vars), expected);
        // A short list has already failed above. Going on to the next target still tests that one
        // and avoids indexing past the end.
        if (vars.size() < 3)
            continue;
        const QString level = vars[0].comment;
        EXPECT_TRUE(level.contains(QStringLiteral("; also Levels: read list, row 2, "))
                    && level.contains(QStringLiteral("; also Spare: read list, row 6, ")))
            << level.toStdString();
        // Last lies within the array of Levels, so the word-indexed one variable overlaps it.
        EXPECT_EQ(level.endsWith(QStringLiteral("; overlaps row 3")), target.wordIndexed) << level.toStdString();
        // Looked up by name because its index depends on the target: 4 with the array, 6 with a
        // variable for each register.
        const auto valve2 = std::find_if(vars.begin(), vars.end(),
                                         [](const PlcVariable& v) { return v.name == QStringLiteral("Valves_2"); });
        ASSERT_NE(valve2, vars.end());
        EXPECT_TRUE(valve2->comment.contains(QStringLiteral("; also Pump: read list, row 5, ")))
            << valve2->comment.toStdString();
    }
}

// Names are compared without regard to case and over both lists together, since all variables
// share one set of names. A clash adds _row and the row number, and if that is taken too, a
// counter.
TEST(PlcVariables, NamesStayUniqueWhateverTheMnemonics)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    // The row takes the plain name Pump as well as the names of its two variables, though no
    // variable is called Pump. That is why row 2, pump, has to become pump_row2.
    placeRow(read, 1, "Coil Status", "0", "2", "Pump");        // Pump_0, Pump_1
    placeRow(read, 2, "Holding Register", "2", "1", "pump");   // same name but for case
    placeRow(read, 3, "Holding Register", "4", "1", "Pump_1"); // a variable name of row 1
    placeRow(read, 4, "Holding Register", "6", "1", "");
    placeRow(write, 1, "Holding Register", "0", "1", "read_row_4"); // the name row 4 took
    // Pump is taken, and so is Pump_row2 because pump_row2 differs only in case, so the counter
    // gives Pump_row2_2.
    placeRow(write, 2, "Holding Register", "2", "1", "Pump");

    const std::vector<PlcVariable> vars = variablesOf(read, write, kByteAddressed);
    QStringList names;
    for (const PlcVariable& v : vars)
        names << v.name;
    EXPECT_EQ(names, QStringList({"Pump_0", "Pump_1", "pump_row2", "Pump_1_row3", "read_row_4", "read_row_4_row1",
                                  "Pump_row2_2"}));
}

// The five rows each test one rule: enabled, disabled, a lower-case "y" that doesn't enable, the
// row that ends the list, and a valid row behind that end. Only the first may give a variable.
TEST(PlcVariables, OnlyEnabledRowsOfTheListGiveVariables)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    // "on" is a reserved word in any case, so the expected name is read_on.
    placeRow(read, 1, "Holding Register", "0", "1", "on");
    placeRow(read, 2, "Holding Register", "2", "1", "off");
    setRow(read, 2, {{R_Enable, "N"}});
    placeRow(read, 3, "Holding Register", "4", "1", "lower case");
    setRow(read, 3, {{R_Enable, "y"}});
    setRow(read, 4, {{R_IP, " "}}); // ends the list
    placeRow(read, 5, "Holding Register", "6", "1", "past the end");

    // The image of the hardware with jumper holds the disabled rows too; they get no variables.
    for (const int hardType : {1, 0}) {
        SCOPED_TRACE(hardType);
        const std::vector<PlcVariable> vars = variablesOf(read, write, kByteAddressed, accessParameters(hardType));
        ASSERT_EQ(vars.size(), 1u);
        EXPECT_EQ(vars[0].name, QStringLiteral("read_on"));
    }
}

// A signal of the first register of a read row of one register more than it takes: where the
// PLC reads it at its address and with which type, and where it gets its raw registers and the
// function that assembles them; the register past it keeps the row's name.
TEST(PlcSignals, DeclaredDirectlyOrAsRawRegistersByTypeOrderSwapAndTarget)
{
    // The cases vary one condition at a time. A number is declared with its own type only if its
    // bytes already lie in the order the PLC reads and its place suits the target; if either
    // fails, its registers get raw variables instead.
    const struct {
        const char* type;
        // Order and Swap work together: BADC has the bytes of each register exchanged, and Swap
        // exchanges them back, so BADC with Swap is read directly just as ABCD without it. The
        // order doesn't matter to a value of one register, as UINT16 with DCBA shows.
        WordOrder order;
        bool swap;
        const char* position;
        PlcTarget target;
        QStringList places;
        // False for a BOOL as well, which is read at its bit and needs no function, even though
        // its register remains declared as a word.
        bool assembled;
    } cases[] = {
        {"INT16", WordOrder::ABCD, false, "0", kWordIndexed, {"T INT 0", "m_1 WORD 2"}, false},
        {"UINT16", WordOrder::DCBA, false, "0", kWordIndexed, {"T UINT 0", "m_1 WORD 2"}, false},
        {"INT16", WordOrder::ABCD, true, "0", kWordIndexed, {"T_raw WORD 0", "m_1 WORD 2"}, true},
        {"INT16",
         WordOrder::ABCD,
         false,
         "1",
         kWordIndexed,
         {"T_raw_hi BYTE 1", "T_raw_lo BYTE 2", "m_1_hi BYTE 3", "m_1_lo BYTE 4"},
         true},
        {"UINT16", WordOrder::ABCD, false, "1", kByteAddressed, {"T UINT 1", "m_1 WORD 3"}, false},
        {"FLOAT32", WordOrder::ABCD, false, "4", kWordIndexed, {"T REAL 4", "m_2 WORD 8"}, false},
        {"FLOAT32", WordOrder::BADC, true, "4", kWordIndexed, {"T REAL 4", "m_2 WORD 8"}, false},
        {"FLOAT32", WordOrder::ABCD, true, "4", kWordIndexed, {"T_raw WORDS 4x2", "m_2 WORD 8"}, true},
        {"FLOAT32", WordOrder::BADC, false, "4", kWordIndexed, {"T_raw WORDS 4x2", "m_2 WORD 8"}, true},
        {"FLOAT32", WordOrder::CDAB, false, "4", kWordIndexed, {"T_raw WORDS 4x2", "m_2 WORD 8"}, true},
        {"FLOAT32", WordOrder::DCBA, true, "4", kWordIndexed, {"T_raw WORDS 4x2", "m_2 WORD 8"}, true},
        {"FLOAT32", WordOrder::ABCD, false, "2", kWordIndexed, {"T_raw WORDS 2x2", "m_2 WORD 6"}, true},
        {"FLOAT32", WordOrder::ABCD, false, "2", kByteAddressed, {"T REAL 2", "m_2 WORD 6"}, false},
        {"FLOAT32",
         WordOrder::CDAB,
         false,
         "2",
         kByteAddressed,
         {"T_raw_0 WORD 2", "T_raw_1 WORD 4", "m_2 WORD 6"},
         true},
        {"INT32", WordOrder::ABCD, false, "8", kWordIndexed, {"T DINT 8", "m_2 WORD 12"}, false},
        {"UINT32", WordOrder::ABCD, false, "8", kWordIndexed, {"T UDINT 8", "m_2 WORD 12"}, false},
        {"INT64", WordOrder::ABCD, false, "8", kWordIndexed, {"T LINT 8", "m_4 WORD 16"}, false},
        {"UINT64", WordOrder::ABCD, false, "4", kWordIndexed, {"T_raw WORDS 4x4", "m_4 WORD 12"}, true},
        {"UINT64", WordOrder::ABCD, false, "4", kByteAddressed, {"T ULINT 4", "m_4 WORD 12"}, false},
        {"FLOAT64", WordOrder::BADC, true, "0", kWordIndexed, {"T LREAL 0", "m_4 WORD 8"}, false},
        {"FLOAT64", WordOrder::CDAB, false, "0", kWordIndexed, {"T_raw WORDS 0x4", "m_4 WORD 8"}, true},
        // A text is never read at an address: the st declarations assemble it.
        {"STRING(2)", WordOrder::ABCD, false, "0", kWordIndexed, {"T_raw WORDS 0x2", "m_2 WORD 4"}, true},
        // A BOOL of register bit 3 lies in the register's second byte with Swap off, its first
        // with Swap on; the register keeps its word.
        {"BOOL", WordOrder::ABCD, false, "0", kWordIndexed, {"m WORDS 0x2", "T BOOL 1.3"}, false},
        {"BOOL", WordOrder::ABCD, true, "0", kWordIndexed, {"m WORDS 0x2", "T BOOL 0.3"}, false},
    };
    for (const auto& c : cases) {
        // Dereferenced without a check, so every type name in the table must be one signalTypeOf
        // knows.
        const SignalType type = *signalTypeOf(QLatin1String(c.type));
        RequestTable read(SdoList::Read);
        RequestTable write(SdoList::Write);
        // One register more than the signal takes: INT16 gets a row of 2 and FLOAT32 a row of 3.
        // The extra one shows that the rest of the row keeps its number, m_1 or m_2.
        placeRow(read, 1, "Holding Register", c.position, QByteArray::number(type.registers() + 1).constData(), "m");
        // This has to follow placeRow, which sets Swap to "N".
        setRow(read, 1, {{R_Swap, c.swap ? "Y" : "N"}});
        // Table, address and unit stay at their defaults, so the signal begins at the row's first
        // register only as long as those agree with what setValidRow puts in the row.
        Signal s;
        s.name = QStringLiteral("T");
        s.slave = Ipv4Address::of({192, 168, 1, 10});
        s.type = type;
        s.order = c.order;
        if (type.type == DataType::Bool)
            s.bit = 3;
        const Expected<PlcVariableList, Error> list =
            plcVariables(QStringLiteral("Line1"), read, write, {s}, accessParameters(), {}, c.target, english());
        ASSERT_TRUE(list) << list.error().text.toStdString();
        const QString what = QStringLiteral("%1 %2 swap %3 at %4 %5")
                                 .arg(QLatin1String(c.type), QLatin1String(wordOrderName(c.order)))
                                 .arg(c.swap)
                                 .arg(QLatin1String(c.position), c.target.wordIndexed ? "word-indexed" : "bytes");
        EXPECT_EQ(placesOf(list->variables), c.places) << what.toStdString();
        // An empty list of values counts as not assembled too.
        const bool assembled =
            std::any_of(list->values.begin(), list->values.end(), [](const PlcSignalValue& v) { return !v.direct; });
        EXPECT_EQ(assembled, c.assembled) << what.toStdString();
        const QStringList places = placesOf(list->variables);
        // The separate function has to give the same answer as the declarations. The blank in "T "
        // matters: it matches the signal's own variable but not T_raw. The position can stand for
        // the byte address because the bases are zero here.
        EXPECT_EQ(plcReadsDirectly(type, c.order, c.swap, QString::fromLatin1(c.position).toInt(), c.target),
                  std::any_of(places.begin(), places.end(), [](const QString& p) { return p.startsWith("T "); }))
            << what.toStdString();
    }
}

// Coils take the signal's name at its bit; a signal no request carries, or one a request only
// holds in part, gives nothing, and the row stays as it is without signals.
TEST(PlcSignals, CoilsByNameNotCarriedAndTornAsWithoutSignals)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    // The three coils lie at 2.6, 2.7 and 3.0, so the signal at address 1 belongs to 2.7.
    placeRow(read, 1, "Coil Status", "2", "3", "c", "6");
    placeRow(read, 2, "Holding Register", "4", "2", "m");
    const auto signal = [](const char* name, ModbusTable table, int address, const char* type) {
        Signal s;
        s.name = QLatin1String(name);
        s.slave = Ipv4Address::of({192, 168, 1, 10});
        s.table = table;
        s.address = address;
        s.type = *signalTypeOf(QLatin1String(type));
        return s;
    };
    // No row carries address 50, and the FLOAT32 at 1 needs registers 1 and 2 while the row holds
    // 0 and 1. Neither is an error: the list is still given and the row m keeps its array.
    const SignalList signalList{signal("Pump on", ModbusTable::Coil, 1, "BOOL"),
                                signal("Far", ModbusTable::HoldingRegister, 50, "INT16"),
                                signal("Torn", ModbusTable::HoldingRegister, 1, "FLOAT32")};
    const Expected<PlcVariableList, Error> list =
        plcVariables(QStringLiteral("Line1"), read, write, signalList, accessParameters(), {}, kWordIndexed, english());
    ASSERT_TRUE(list);
    // The coils beside the signal keep their numbers, so there is a c_0 and a c_2 but no c_1.
    EXPECT_EQ(placesOf(list->variables),
              (QStringList{"c_0 BOOL 2.6", "Pump_on BOOL 2.7", "c_2 BOOL 3.0", "m WORDS 4x2"}));
    EXPECT_TRUE(list->variables[1].comment.startsWith(QStringLiteral("signal Pump on (BOOL); c: read list, row 1")))
        << list->variables[1].comment.toStdString();
    // A coil declared at its bit needs no value entry either, so nothing is left here.
    EXPECT_TRUE(list->values.empty());
}

// The functions of an output signal the PLC cannot write at its address keep their names: a row
// or a later signal named like one takes another, as for the variables; the raw registers name
// the functions that give them.
TEST(PlcSignals, TheFunctionsOfAnOutputSignalKeepTheirNames)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    // Registers 0 and 1 hold the signal Speed from byte 2. Both the word order CDAB and the place,
    // which isn't divisible by 4, keep a REAL from being written there, so it gets Speed_raw.
    placeRow(write, 1, "Holding Register", "2", "2", "m");
    // The Mnemonic is the name of the function for the first word of Speed, so this row has to
    // give way and becomes Speed_word_0_row2.
    placeRow(write, 2, "Holding Register", "6", "1", "Speed_word_0");
    placeRow(write, 3, "Holding Register", "8", "1", "n");
    setRow(write, 3, {{R_Address_Mod, "10"}});
    const auto signal = [](const char* name, int address, const char* type, WordOrder order) {
        Signal s;
        s.name = QLatin1String(name);
        s.list = SdoList::Write;
        s.slave = Ipv4Address::of({192, 168, 1, 10});
        s.address = address;
        s.type = *signalTypeOf(QLatin1String(type));
        s.order = order;
        return s;
    };
    // "Speed bits" becomes Speed_bits, which the functions of Speed have already taken, hence
    // Speed_bits_2. It is a plain INT at the even byte 8, written directly. The order of the two
    // signals matters, as the later one gives way.
    const SignalList signalList{signal("Speed", 0, "FLOAT32", WordOrder::CDAB),
                                signal("Speed bits", 10, "INT16", WordOrder::ABCD)};
    const Expected<PlcVariableList, Error> list =
        plcVariables(QStringLiteral("Line1"), read, write, signalList, accessParameters(), {}, kWordIndexed, english());
    ASSERT_TRUE(list);
    EXPECT_EQ(placesOf(list->variables),
              (QStringList{"Speed_raw WORDS 2x2", "Speed_word_0_row2 WORD 6", "Speed_bits_2 INT 8"}));
    EXPECT_TRUE(list->variables[0].comment.endsWith(
        QStringLiteral("raw registers of the value, which the functions Speed_word_0 to Speed_word_1 of the st "
                       "declarations give")))
        << list->variables[0].comment.toStdString();
    // Only Speed needs functions; the INT written at its address adds no entry.
    ASSERT_EQ(list->values.size(), std::size_t(1));
    EXPECT_EQ(list->values[0].area, PlcArea::Output);
    EXPECT_FALSE(list->values[0].direct);
}

TEST(PlcVariables, ListsTheGatewayWouldRefuseAndBasesOutOfRangeAreRefused)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    placeRow(read, 1, "Holding Register", "0", "1", "ok");
    // The areas are 244 bytes of input and 16 bytes of output, and the limits below follow from
    // these two sizes.
    const AccessParameters params = accessParameters(1, 244, 16);

    // The highest bases still allowed: 65292 + 244 and 65520 + 16 both make 65536, so the last
    // byte of each area is 65535.
    const Expected<PlcVariableList, Error> highest =
        plcVariables(QStringLiteral("Line1"), read, write, params, {65536 - 244, 65536 - 16}, kWordIndexed, english());
    EXPECT_TRUE(highest);

    // One below the lowest base, then one above the highest for each area: 65293 for the input and
    // 65521 for the output.
    for (const PlcBases bases : {PlcBases{-1, 0}, PlcBases{65536 - 243, 0}, PlcBases{0, 65536 - 15}}) {
        const Expected<PlcVariableList, Error> refused =
            plcVariables(QStringLiteral("Line1"), read, write, params, bases, kWordIndexed, english());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, ErrorKind::InputRefused);
        // One check serves the three cases, so it accepts the message of either area.
        EXPECT_TRUE(refused.error().text == QStringLiteral("The input area's base address must be between 0 and 65292")
                    || refused.error().text
                           == QStringLiteral("The output area's base address must be between 0 and 65520"))
            << refused.error().text.toStdString();
    }

    placeRow(write, 1, "Holding Register", "15", "1", "past the area"); // bytes 15 and 16 of 16
    // This row breaks two rules at once: 200 points are more than 123, and their 400 bytes don't
    // fit into 16.
    placeRow(write, 2, "Holding Register", "0", "200", "too many");
    const Expected<PlcVariableList, Error> invalid =
        plcVariables(QStringLiteral("Line1"), read, write, params, {}, kWordIndexed, english());
    ASSERT_FALSE(invalid);
    // All errors are gathered, one to a line in the order of the rows, and not just the first. The
    // valid read row adds none.
    EXPECT_EQ(
        invalid.error().text,
        QStringLiteral("Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate\n"
                       "Error row 2!! [Modbus Write] NPoint must be between 1 and 123\n"
                       "Error row 2!! [Modbus Write] Too many bytes to read starting from the Position indicate"));
}

} // namespace
} // namespace marvex::test
