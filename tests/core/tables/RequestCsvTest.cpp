// A request list as a CSV file: the exact texts survive a round trip, a file that breaks the
// form or fails a row check is refused as a whole with its line and column, and the files of
// spreadsheets set to semicolons read as well.
#include "AccessTestSupport.h"
#include "core/tables/Csv.h"
#include "core/tables/RequestCsv.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string_view>

namespace marvex::test {
namespace {

// The sixteen columns of the read list, without a line end, so each test adds its own. One IP
// field spreads over IP1 to IP4, and the column numbers in the expected messages count from 1
// along this line: IP1 is 2, Type 8, NPoint 10, Mnemonic 16.
const QString kReadHeader = QStringLiteral(
    "Enable,IP1,IP2,IP3,IP4,Port,Slave_ID,Type,Address_Mod,NPoint,PollTime,MaxError,Address_Profi,Bit,Swap,Mnemonic");

// Only the hardware differs from a default AccessParameters, which stands for the hardware with
// jumper. With the DIP switch hardware the port and the other fields that the jumper hides are
// checked as well.
AccessParameters currentHardware()
{
    AccessParameters p;
    p.hardware = Hardware::WithDipSwitch;
    return p;
}

// The messages come from english(), so the tests can compare whole sentences. The defaults suit
// most tests: the read list on the current hardware.
Expected<RequestTable, QStringList> import(const QByteArray& bytes, SdoList list = SdoList::Read,
                                           const AccessParameters& params = currentHardware())
{
    return readRequestTableCsv(bytes, list, params, english());
}

// The problems of a refused file, or a note that it was taken.
QStringList problems(const QByteArray& bytes, SdoList list = SdoList::Read)
{
    const Expected<RequestTable, QStringList> r = import(bytes, list);
    // Success becomes a list too, so one comparison in a case table covers files that are taken
    // and files that are refused, and a failed test prints the problems.
    return r ? QStringList{QStringLiteral("(imported)")} : r.error();
}

TEST(RequestCsv, RoundTripKeepsEveryTextToTheByte)
{
    RequestTable table(SdoList::Write);
    setValidRow(table, 1);
    // Row 1 gathers what needs quoting: quotes, a comma, a semicolon, a line break and the leading
    // blank of " 502". The letters outside ASCII show that the text is written as UTF-8.
    setRow(table, 1, {{R_Mnemonic, "Pump \"A\", line; 2\r\nÖlstand Größe ñ"}, {R_Port, " 502"}, {R_Bit, ""}});
    setValidRow(table, 2);
    // Row 2 is disabled, so its address with an empty part and its NPoint "x" pass the row checks.
    // "10.0..0" has to split into 10, 0, nothing and 0 and come back joined as the same text.
    setRow(table, 2,
           {{R_Enable, "N"},
            {R_IP, "10.0..0"},
            {R_Type, "Coil Status"},
            {R_OnChange, "Y"},
            {R_Mnemonic, "  blanks  "},
            {R_NPoint, "x"}});
    setValidRow(table, 3);
    setRow(table, 3, {{R_Mnemonic, "=SUM(A1)"}, {R_Swap, ""}});

    const QByteArray exported = requestTableCsv(table);
    EXPECT_TRUE(exported.startsWith("\xEF\xBB\xBF"
                                    "Enable,IP1,IP2,IP3,IP4,Port,Slave_ID,Type,Address_Mod,NPoint,PollTime,OnChange,"
                                    "MaxError,Address_Profi,Bit,Swap,Mnemonic\r\n"));
    // The expected text is split after \x9F because the "e" that follows is a hex digit and would
    // be read as part of the escape. The empty place between the two commas before Y is the empty
    // Bit.
    EXPECT_TRUE(exported.contains("Y,192,168,1,10,\" 502\",1,Holding Register,0,1,1000,N,0,0,,Y,"
                                  "\"Pump \"\"A\"\", line; 2\r\n\xC3\x96lstand Gr\xC3\xB6\xC3\x9F"
                                  "e \xC3\xB1\"\r\n"))
        << exported.toStdString();
    // A text that starts with an equals sign is written as it stands, with no quotes or prefix, so
    // it returns unchanged.
    EXPECT_TRUE(exported.endsWith("=SUM(A1)\r\n"));

    const Expected<RequestTable, QStringList> imported = import(exported, SdoList::Write);
    ASSERT_TRUE(imported) << imported.error().join('\n').toStdString();
    // Row 4 was never filled. Comparing it as well shows that the import leaves the rows after the
    // last record as a new table has them.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(imported->rowTexts(r), table.rowTexts(r)) << "row " << r;
    EXPECT_EQ(requestTableCsv(*imported), exported);
    const RequestTable noReads(SdoList::Read);
    // The lists must also agree in the XML made from them. That function takes both lists, so the
    // same empty read list goes into both sides and only the write lists can differ.
    EXPECT_EQ(requestTablesXml(noReads, *imported), requestTablesXml(noReads, table));
}

TEST(RequestCsv, SemicolonFileWithMarkAndColumnsInAnyOrder)
{
    // As a spreadsheet set to a European locale saves it, the Mnemonic first.
    const QByteArray file = "\xEF\xBB\xBFMnemonic;Enable;IP1;IP2;IP3;IP4;Port;Slave_ID;Type;Address_Mod;NPoint;"
                            "PollTime;MaxError;Address_Profi;Bit;Swap\r\n"
                            "\"Pumpe; \xC3\x96lstand\";Y;192;168;0;10;502;1;Input Status;0;12;500;0;4;3;N\r\n"
                            ";;;;;;;;;;;;;;;\r\n"
                            "\r\n"
                            "Zweite,Zeile;N;10;0;0;1;;;Holding Register;7;1;;;0;;\r\n";
    const Expected<RequestTable, QStringList> imported = import(file);
    ASSERT_TRUE(imported) << imported.error().join('\n').toStdString();
    // The line of separators only and the empty line take no row, so "Zweite,Zeile" lands in row
    // 2. Its comma needs no quotes because the semicolon separates the fields here.
    EXPECT_EQ(imported->listLength(), 2);
    EXPECT_EQ(imported->text(1, R_Mnemonic), QStringLiteral("Pumpe; Ölstand"));
    EXPECT_EQ(imported->text(1, R_IP), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(imported->text(1, R_Bit), QStringLiteral("3"));
    EXPECT_EQ(imported->text(2, R_Mnemonic), QStringLiteral("Zweite,Zeile"));
    EXPECT_EQ(imported->text(2, R_Port), QString());
    // Without a mark, and with bare LF line ends, the same file reads the same.
    const Expected<RequestTable, QStringList> plain = import(QByteArray(file).remove(0, 3).replace("\r\n", "\n"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->rowTexts(1), imported->rowTexts(1));
}

TEST(RequestCsv, OneBadCellRefusesTheFileNamingLineAndColumn)
{
    const QByteArray file =
        (kReadHeader
         + QStringLiteral("\r\n"
                          "Y,192,168,1,10,502,1,Holding Register,0,1,1000,0,0,0,Y,ok\r\n"
                          "Y,192,168,1,11,502,1,Holding Register,0,0,1000,0,2,0,Y,\"two\r\nlines\"\r\n"
                          "Y,192,168,1,300,502,1,Holding Register,0,1,1000,0,4,0,Y,bad ip\r\n"
                          "N,192,168,1,300,x,x,Holding Register,x,x,x,x,x,x,Y,disabled\r\n"))
            .toUtf8();
    // Both failing rows are named, not just the first. The address is checked as a whole, so a 300
    // in IP4 is reported at IP1, the first of its four columns.
    EXPECT_EQ(problems(file),
              (QStringList{QStringLiteral("Line 3, column 10 (NPoint): [Modbus Read] NPoint must be between 1 and 125"),
                           QStringLiteral("Line 5, column 2 (IP1): [Modbus Read] Slave IP Address must be a valid "
                                          "TCP IP Address (Ex. 192.168.1.125)")}));

    // The hardware with jumper neither checks nor drops the fields it hides.
    const QByteArray hidden =
        (kReadHeader + QStringLiteral("\r\nY,192,168,1,10,abc,0,Holding Register,0,1,,,0,9,Y,x\r\n")).toUtf8();
    // Port "abc", slave 0, empty PollTime and MaxError and Bit 9 stand in fields that the jumper
    // hardware hides. The same bytes are refused here and taken below, where only the parameters
    // differ.
    EXPECT_FALSE(import(hidden));
    const Expected<RequestTable, QStringList> older = import(hidden, SdoList::Read, AccessParameters{});
    ASSERT_TRUE(older) << older.error().join('\n').toStdString();
    EXPECT_EQ(older->text(1, R_Port), QStringLiteral("abc"));
}

TEST(RequestCsv, FilesThatBreakTheFormAreRefused)
{
    const QByteArray row = "Y,192,168,1,10,502,1,Holding Register,0,1,1000,0,0,0,Y,m\r\n";
    QByteArray tooMany = kReadHeader.toUtf8() + "\r\n";
    for (int i = 0; i < RequestTable::MaxRows + 1; ++i)
        tooMany += row;
    // Problems in the first line are gathered: an unknown, a repeated and a missing column give
    // three messages at once. Other breaks of the form name the line only, and bytes that are not
    // UTF-8 name no place at all.
    const struct {
        const char* what;
        QByteArray file;
        SdoList list;
        QStringList expected;
    } cases[] = {
        {"empty", "\xEF\xBB\xBF", SdoList::Read, {"Line 1: the first line must name the columns: " + kReadHeader}},
        {"write columns for the read list",
         "Enable,OnChange,IP1,IP2,IP3,IP4,Port,Slave_ID,Type,Address_Mod,NPoint,"
         "PollTime,MaxError,Address_Profi,Bit,Swap,Swap\r\n",
         SdoList::Read,
         {"Line 1, column 2 (OnChange): no field of this list has this name",
          "Line 1, column 17 (Swap): this column is named twice", "Line 1: the column Mnemonic is missing"}},
        {"short line",
         kReadHeader.toUtf8() + "\r\n" + row + "Y,192,168\r\n",
         SdoList::Read,
         {"Line 3: 3 fields, where the first line names 16 columns"}},
        {"open quote",
         kReadHeader.toUtf8() + "\r\n" + row + "Y,192,168,1,10,502,1,\"Holding\r\n",
         SdoList::Read,
         {"Line 3: the quoted field that starts here has no closing quote"}},
        {"text after a quote",
         kReadHeader.toUtf8() + "\r\nY,\"192\"x,168\r\n",
         SdoList::Read,
         {"Line 2: only a separator or the end of the line may follow a closing quote"}},
        {"not UTF-8",
         kReadHeader.toUtf8() + "\r\n" + QByteArray(row).replace(",m\r", ",\xF6l\r"),
         SdoList::Read,
         {"the file is not UTF-8 text"}},
        {"more than 512 rows", tooMany, SdoList::Read, {"Line 514: the file holds 513 rows; a list holds at most 512"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problems(c.file, c.list), c.expected) << c.what;
    // 512 rows fit.
    EXPECT_TRUE(import(tooMany.left(tooMany.size() - row.size())));
}

// A field holding a character that sdo.xml cannot hold refuses the file, each such field a
// problem of its own at its line and column, ahead of any row check; tab and line breaks in
// quotes are text like any other.
TEST(RequestCsv, CharactersSdoXmlCannotHoldRefuseTheFile)
{
    using namespace std::string_view_literals;
    auto file = [](std::string_view rows) {
        return kReadHeader.toUtf8() + "\r\nY,192,168,1,10,502,1,Holding Register,0,1,1000,0,0,0,Y,m\r\n"
               + QByteArray(rows.data(), qsizetype(rows.size()));
    };
    auto at = [](const char* place, const char* character) {
        return QStringLiteral("%1: the character %2 cannot be stored in sdo.xml")
            .arg(QLatin1String(place), QLatin1String(character));
    };
    // Some literals are split after a hex escape because the next character, such as the "b" after
    // \x01, would be taken as another hex digit. In the case with two bad rows U+007F stands
    // beside U+0008, and only U+0008 is reported.
    const struct {
        const char* what;
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"0x01 in a Mnemonic",
         file("Y,192,168,1,11,502,1,Holding Register,0,1,1000,0,2,0,Y,a\x01"
              "b\r\n"sv),
         {at("Line 3, column 16 (Mnemonic)", "U+0001")}},
        // NPoint 0 fails its row check, which is not reached.
        {"escape in IP1 of a row that fails a check",
         file("Y,\x1B"
              "192,168,1,11,502,1,Holding Register,0,0,1000,0,2,0,Y,m\r\n"sv),
         {at("Line 3, column 2 (IP1)", "U+001B")}},
        {"U+FFFE in a Type",
         file("Y,192,168,1,11,502,1,Holding Register\xEF\xBF\xBE,0,1,1000,0,2,0,Y,m\r\n"sv),
         {at("Line 3, column 8 (Type)", "U+FFFE")}},
        // The line is the one the record starts on, after a field over two lines.
        {"NUL inside a field, after a field over two lines",
         file("Y,192,168,1,11,502,1,Holding Register,0,1,1000,0,2,0,Y,\"two\r\nlines\"\r\n"
              "Y,192,168,1,12,502,1,Holding Register,0,1,1000,0,4,0,Y,a\0b\r\n"sv),
         {at("Line 5, column 16 (Mnemonic)", "U+0000")}},
        {"every field on its own, in a row past the end of the list too",
         file("Y,192,168,1,11,502\xEF\xBF\xBF,1,Holding Register,0,1,1000,0,2,0,Y,\x1F\r\n"
              "Y,,,,,,,,,,,,,,,\"\x7F\x08\"\r\n"sv),
         {at("Line 3, column 6 (Port)", "U+FFFF"), at("Line 3, column 16 (Mnemonic)", "U+001F"),
          at("Line 4, column 16 (Mnemonic)", "U+0008")}},
        {"tab, CR and LF in quotes",
         file("Y,192,168,1,11,502,1,Holding Register,0,1,1000,0,2,0,Y,\"a\tb\rc\nd\r\ne\"\r\n"sv),
         {QStringLiteral("(imported)")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problems(c.file), c.expected) << c.what;

    // This takes the last entry of the table, so the case with tab and line breaks must stay last.
    // Its text is in row 2, below the good row that the helper puts first.
    const Expected<RequestTable, QStringList> quoted = import(cases[std::size(cases) - 1].file);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->text(2, R_Mnemonic), QStringLiteral("a\tb\rc\nd\r\ne"));
}

// The function is not told which separator the file uses, so it quotes a field holding either a
// comma or a semicolon. Quotes, line breaks and a blank or tab at either end also call for quotes,
// and inner quotes are doubled.
TEST(Csv, QuotesOnlyWhatNeedsIt)
{
    const struct {
        const char* field;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"a;b", "\"a;b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" lead", "\" lead\""},
        {"trail\t", "\"trail\t\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csv::quoted(QString::fromUtf8(c.field)), QString::fromUtf8(c.written)) << c.field;
}

} // namespace
} // namespace marvex::test
