// sdo.xml written and read: attribute order, the end of a list at a blank address, the
// address split, defaults and required attributes, the default port, loads that stop.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "core/access/RequestTableFile.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string_view>

namespace marvex::test {
namespace {

// Drives the saving and loading of sdo.xml from both ends. Some tests fill the two request tables,
// save them, compare the file with a fixture and load it back; others write the XML by hand and
// check the rows, the defaults or the error text that a load gives. Both directions share the same
// pair of tables, so a load replaces what the test had put there. The paths are built from the
// temporary directory, which must therefore be declared ahead of them, as members are initialised
// in order of declaration.
struct SdoFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString sdo = QDir(dir.path()).filePath(QStringLiteral("sdo.xml"));
    QString parGen = QDir(dir.path()).filePath(QStringLiteral("ParGen.xml"));
    RequestTable read{SdoList::Read};
    RequestTable write{SdoList::Write};

    // The result lands in the fixture's read and write tables; the returned value only reports how
    // the load went. The port is what a row without a Port attribute receives.
    Expected<RequestTablesLoad, Error> load(int defaultPort = 502)
    {
        return loadRequestTables(sdo, defaultPort, read, write, english());
    }
};

TEST_F(SdoFileTest, WritesBothListsInAttributeOrderUpToTheFirstBlankAddress)
{
    // The blank at the end of the Mnemonic is deliberate: the read-back below expects it to
    // survive.
    setRow(read, 1,
           {{R_Enable, "Y"},
            {R_IP, "192.168.0.10"},
            {R_Port, "502"},
            {R_Slave_ID, "1"},
            {R_Type, "Holding Register"},
            {R_Address_Mod, "100"},
            {R_NPoint, "10"},
            {R_PollTime, "1000"},
            {R_MaxError, "3"},
            {R_Address_Profi, "0"},
            {R_Bit, "0"},
            {R_Swap, "Y"},
            {R_Mnemonic, "Tank levels "}});
    // Disabled, so never validated: the address lacks a part and the port has a leading blank.
    setRow(read, 2, {{R_Enable, "N"}, {R_IP, "10.0.0"}, {R_Port, " 502"}, {R_Swap, "N"}});
    // An address of blanks ends the list here. The Mnemonic does not rescue the row, and rows 4
    // and 5 are left out of the file although they are valid.
    setRow(read, 3, {{R_IP, "  "}, {R_Mnemonic, "below the end"}});
    setValidRow(read, 4);
    setValidRow(read, 5);
    // The blanks around this address are dropped when it is split into its parts, and the Mnemonic
    // holds characters that XML must escape.
    setRow(write, 1,
           {{R_Enable, "Y"},
            {R_IP, " 192.168.0.20 "},
            {R_Port, "503"},
            {R_Slave_ID, "2"},
            {R_Type, "Coil Status"},
            {R_Address_Mod, "0"},
            {R_NPoint, "16"},
            {R_PollTime, "0"},
            {R_OnChange, "Y"},
            {R_MaxError, "0"},
            {R_Address_Profi, "4"},
            {R_Bit, "3"},
            {R_Swap, "N"},
            {R_Mnemonic, "Valves & <pumps>"}});

    const Result<> done = saveRequestTables(sdo, read, write);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    const QByteArray bytes = readFile(sdo);
    EXPECT_TRUE(bytes.startsWith("<Serial_to_ProfiBus>")) << "no declaration ahead of the root";
    EXPECT_TRUE(sameXml(fixture(QStringLiteral("core/access/fixtures/written_lists.xml")), bytes));

    // Read back: rows 4 and 5 are gone, the short address comes back with its empty part.
    ASSERT_TRUE(loadedCompletely(load()));
    // Row 2 still counts: a disabled row with a short address is stored, as its address is not
    // blank.
    EXPECT_EQ(read.listLength(), 2);
    // The split gives 10, 0, an empty third part and 0, because the text after the last dot goes
    // to the fourth part. Joining the four with dots gives 10.0..0.
    EXPECT_EQ(read.text(2, R_IP), QStringLiteral("10.0..0"));
    // Unlike the address, the port keeps its leading blank.
    EXPECT_EQ(read.text(2, R_Port), QStringLiteral(" 502"));
    EXPECT_EQ(read.text(1, R_Mnemonic), QStringLiteral("Tank levels "));
    // Rows 4 and 5 were valid in this same table before the load, so their empty addresses also
    // show that a load clears old rows.
    for (int r : {3, 4, 5}) {
        EXPECT_EQ(read.text(r, R_IP), QString()) << r;
        EXPECT_EQ(read.text(r, R_Enable), QStringLiteral("Y")) << "blank rows are prepared enabled";
    }
    EXPECT_EQ(write.text(1, R_IP), QStringLiteral("192.168.0.20"));
    EXPECT_EQ(write.text(1, R_Mnemonic), QStringLiteral("Valves & <pumps>"));
    EXPECT_EQ(write.listLength(), 1);
}

TEST_F(SdoFileTest, TwoEmptyListsAreWrittenAsEmptyElements)
{
    ASSERT_TRUE(saveRequestTables(sdo, read, write));
    EXPECT_TRUE(sameXml(fixture(QStringLiteral("core/access/fixtures/empty_lists.xml")), readFile(sdo)));
}

// A text that an XML document cannot hold is never written: the save is refused, naming the
// list, the row and the attribute, and the file stays as it was. The characters beside those
// limits, and such a character in a row past the end of a list, are written and read back.
TEST_F(SdoFileTest, TextsThatXmlCannotHoldAreNeverWritten)
{
    using namespace std::string_view_literals;
    // Where the address 192.1?68.1.10 holds a bad character in place of the question mark, the
    // split puts it in the second part, so the refusal names IP2 and not the whole address.
    const struct {
        const char* what;
        SdoList list;
        int row;
        RequestField field;
        // A view carries its own length, so a NUL inside the text does not end it. Some literals
        // are cut in two right after a hexadecimal escape, which would otherwise swallow the
        // digits that follow.
        std::u16string_view text;
        const char* refusal; // nullptr: saved
    } cases[] = {
        {"NUL", SdoList::Read, 2, R_Mnemonic, u"a\0b"sv, "ProfiBUS_IN, row 2, column Mnemonic: the character U+0000"},
        {"a control character in an address part", SdoList::Read, 2, R_IP,
         u"192.1\x01"
         u"68.1.10"sv,
         "ProfiBUS_IN, row 2, column IP2: the character U+0001"},
        {"U+001F", SdoList::Write, 2, R_Port,
         u"5\x1F"
         u"02"sv,
         "ProfiBUS_OUT, row 2, column Port: the character U+001F"},
        {"U+FFFF", SdoList::Write, 1, R_OnChange, u"\xFFFF"sv,
         "ProfiBUS_OUT, row 1, column OnChange: the character U+FFFF"},
        {"a high surrogate at the end", SdoList::Write, 2, R_Mnemonic, u"x\xD83D"sv,
         "ProfiBUS_OUT, row 2, column Mnemonic: the character U+D83D"},
        {"a high surrogate before no low one", SdoList::Read, 1, R_Mnemonic, u"\xD83Dx"sv,
         "ProfiBUS_IN, row 1, column Mnemonic: the character U+D83D"},
        {"a low surrogate alone", SdoList::Read, 1, R_Mnemonic, u"\xDE00"sv,
         "ProfiBUS_IN, row 1, column Mnemonic: the character U+DE00"},
        {"tab, DEL, NEL, U+D7FF, U+E000, U+FFFD and a pair", SdoList::Read, 2, R_Mnemonic,
         u"\t\x7F\x85\xD7FF\xE000\xFFFD\xD83D\xDE00"sv, nullptr},
        {"past the end of the list", SdoList::Write, 4, R_Mnemonic, u"\x01"sv, nullptr},
    };
    for (const auto& c : cases) {
        RequestTable& table = c.list == SdoList::Read ? read : write;
        // Starting again from two valid rows keeps the bad text of one case from causing the
        // refusal of the next. It also fixes the list length at 2, which puts row 4 of the last
        // case past the end.
        read.clear();
        write.clear();
        for (int r : {1, 2}) {
            setValidRow(read, r);
            setValidRow(write, r);
        }
        // This save must succeed first: it gives the file whose bytes a refused save has to leave
        // untouched.
        ASSERT_TRUE(saveRequestTables(sdo, read, write)) << c.what;
        const QByteArray before = readFile(sdo);
        // The explicit size matters, as without it the conversion would stop at the first NUL.
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        table.setText(c.row, c.field, text);

        const Result<> saved = saveRequestTables(sdo, read, write);
        if (c.refusal) {
            ASSERT_FALSE(saved) << c.what;
            EXPECT_EQ(saved.error(), QDir::toNativeSeparators(sdo) + QStringLiteral(": ") + QLatin1String(c.refusal)
                                         + QStringLiteral(" cannot be stored in sdo.xml"))
                << c.what;
            EXPECT_EQ(readFile(sdo), before) << c.what;
            continue;
        }
        ASSERT_TRUE(saved) << c.what << ": " << saved.error().toStdString();
        // The load overwrites the table, so the text compared next comes from the file and not
        // from the earlier setText.
        ASSERT_TRUE(loadedCompletely(load())) << c.what;
        // In the last case row 4 lies beyond a list of 2 rows: its text was not saved, which is
        // why it caused no refusal, and it reads back empty.
        EXPECT_EQ(table.text(c.row, c.field), c.row > table.listLength() ? QString() : text) << c.what;
    }
}

TEST(SlaveAddressSplit, TakesThreeDottedPartsAndTheRest)
{
    // The first three parts each need a dot after them; one without a dot stays empty and the
    // remainder goes to the fourth. So "plc" fills just the last part, and 1.2.3.4.5 leaves 4.5
    // there. Blanks around a part are dropped.
    const struct {
        const char* address;
        std::array<const char*, 4> parts;
    } cases[] = {
        {"192.168.1.125", {"192", "168", "1", "125"}},
        {"10.0.0", {"10", "0", "", "0"}},
        {"plc", {"", "", "", "plc"}},
        {" 1 . 2 .3. 4 ", {"1", "2", "3", "4"}},
        {"1.2.3.4.5", {"1", "2", "3", "4.5"}},
        {"", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        const std::array<QString, 4> parts = splitSlaveAddress(QString::fromUtf8(c.address));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(parts[size_t(i)], QString::fromUtf8(c.parts[size_t(i)])) << c.address << " part " << i + 1;
    }
}

TEST_F(SdoFileTest, MissingAttributesTakeEachListsDefaultsAndEmptyOnesStayEmpty)
{
    // Loading with 1502 instead of 502 shows that the rows take the port passed in and not a fixed
    // number.
    writeFile(sdo, fixture(QStringLiteral("core/access/fixtures/minimal_rows.xml")));
    ASSERT_TRUE(loadedCompletely(load(1502)));

    const QStringList row1 = read.rowTexts(1);
    EXPECT_EQ(row1, (QStringList{"Y", "192.168.1.5", "1502", "1", "Coil Status", "7", "8", "1000", "0", "2", "0", "Y",
                                 "m1"}));
    // Any element name is a row; present but empty attributes stay empty.
    EXPECT_EQ(read.text(2, R_IP), QStringLiteral("1.2.3.4"));
    // The default of 1502 is not used here, because the attribute is present.
    EXPECT_EQ(read.text(2, R_Port), QString());
    EXPECT_EQ(read.text(2, R_Swap), QString());
    EXPECT_EQ(read.text(2, R_Mnemonic), QString());
    // A write row without Type is a holding register request; OnChange defaults to "N".
    EXPECT_EQ(write.rowTexts(1), (QStringList{"Y", "192.168.1.6", "1502", "1", "Holding Register", "1", "2", "1000",
                                              "N", "0", "3", "0", "Y", "w1"}));
}

TEST_F(SdoFileTest, DefaultPortComesFromTcpPortOfParGenOr502)
{
    writeFile(sdo, fixture(QStringLiteral("core/access/fixtures/minimal_rows.xml")));
    // The leading x marks a hexadecimal number, so x100 gives 256. A text such as "50 2" is
    // refused as a whole and not read as 50, which leaves 502.
    const struct {
        const char* name;
        QByteArray parGen; // empty: no ParGen.xml
        const char* port;
    } cases[] = {
        {"no ParGen.xml", {}, "502"},
        {"TCP_Port 1502", "<GeneralParameter><TCP_Port>1502</TCP_Port></GeneralParameter>", "1502"},
        {"hexadecimal TCP_Port", "<GeneralParameter><TCP_Port>x100</TCP_Port></GeneralParameter>", "256"},
        {"no TCP_Port", "<GeneralParameter><Device_Type>1</Device_Type></GeneralParameter>", "502"},
        {"TCP_Port no number", "<GeneralParameter><TCP_Port>50 2</TCP_Port></GeneralParameter>", "502"},
        {"ParGen.xml not well-formed", "<GeneralParameter><TCP_Port>1502</TCP_Port>", "502"},
    };
    for (const auto& c : cases) {
        // Takes away the file of the previous case, so that a case without ParGen.xml really has
        // none.
        QFile::remove(parGen);
        if (!c.parGen.isEmpty())
            writeFile(parGen, c.parGen);
        // A ParGen.xml that cannot be parsed gives an error here; value_or turns it into the
        // default parameters, so the lists still load with port 502.
        const AccessParameters params = AccessParameters::read(parGen).value_or(AccessParameters{});
        ASSERT_TRUE(loadedCompletely(load(params.defaultPort))) << c.name;
        EXPECT_EQ(read.text(1, R_Port), QString::fromUtf8(c.port)) << c.name;
        EXPECT_EQ(write.text(1, R_Port), QString::fromUtf8(c.port)) << c.name;
    }
}

TEST(AccessParametersTest, EachValueHasItsOwnDefault)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ParGen.xml"));
    // Puts the four values into one tuple, so that a single comparison covers them together.
    const auto values = [](const AccessParameters& p) {
        return std::tuple(p.hardware == Hardware::WithDipSwitch ? 1 : 0, p.NByte_IN, p.NByte_OUT, p.defaultPort);
    };
    Result<AccessParameters> p = AccessParameters::read(path);
    ASSERT_TRUE(p) << "a missing file is no failure";
    EXPECT_EQ(values(*p), std::tuple(0, 244, 244, 502));

    // One bad value does not spoil the rest: "abc" leaves NByte_IN at 244, while the 32, the
    // hardware type and the port are taken, whatever their order in the file.
    writeParGen(path, {{"Profi_NB_OUT", "32"}, {"Device_Type", "1"}, {"Profi_NB_IN", "abc"}, {"TCP_Port", "1502"}});
    p = AccessParameters::read(path);
    ASSERT_TRUE(p) << p.error().toStdString();
    EXPECT_EQ(values(*p), std::tuple(1, 244, 32, 1502));

    // A file that is not well-formed fails with the parser's reason; the lists then go on with
    // the defaults.
    writeFile(path, "<GeneralParameter><Device_Type>1</Device_Type>");
    p = AccessParameters::read(path);
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().contains(QStringLiteral("line 1"))) << p.error().toStdString();
    // Default-constructed parameters equal those of a missing file, so a caller can fall back on
    // them after a failed read.
    EXPECT_EQ(values(AccessParameters{}), std::tuple(0, 244, 244, 502));
}

TEST_F(SdoFileTest, MissingFileGivesEmptyListsWithoutError)
{
    // The row is set beforehand so that the length of 0 proves the load emptied the table, even
    // with no file to read.
    setValidRow(read, 1);
    const Expected<RequestTablesLoad, Error> result = load();
    ASSERT_TRUE(result) << result.error().text.toStdString();
    // This flag is what tells a missing file from one that holds two empty lists, since both
    // succeed.
    EXPECT_FALSE(result->exists);
    EXPECT_EQ(read.listLength(), 0);
}

TEST_F(SdoFileTest, LoadStopsAtTheFirstFailureKeepingWhatWasRead)
{
    // The read row states its Type and the write row does not: a read list requires it, while a
    // write list falls back to Holding Register.
    const QByteArray goodRead =
        R"(<row IP1="1" IP2="1" IP3="1" IP4="1" Type="Coil Status" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic="r1"/>)";
    const QByteArray goodWrite =
        R"(<row IP1="2" IP2="2" IP3="2" IP4="2" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic="w1"/>)";
    // A file that is not well-formed is not read at all; the others stop part-way.
    const struct {
        const char* name;
        QByteArray xml;
        const char* errorHas;
        int readRows;
        // A row that fails part-way still counts once its address is stored. The second write row
        // lacks just its Mnemonic, the last column, so the length is 2.
        int writeRows;
        // False expects FileUnreadable, for XML that cannot be parsed; true expects InputRefused,
        // for XML that parses but lacks a list or a required attribute.
        bool readable = true;
    } cases[] = {
        {"not well-formed", "<Serial_to_ProfiBus><ProfiBUS_IN>" + goodRead, "sdo.xml", 0, 0, false},
        {"no read list", "<Serial_to_ProfiBus><ProfiBUS_OUT>" + goodWrite + "</ProfiBUS_OUT></Serial_to_ProfiBus>",
         "ProfiBUS_IN", 0, 0},
        {"no write list", "<Serial_to_ProfiBus><ProfiBUS_IN>" + goodRead + "</ProfiBUS_IN></Serial_to_ProfiBus>",
         "ProfiBUS_OUT", 1, 0},
        {"declaration ahead of a root without lists",
         "<?xml version=\"1.0\"?><Serial_to_ProfiBus><ProfiBUS_OUT/></Serial_to_ProfiBus>", "ProfiBUS_IN", 0, 0},
        {"comment in a list counts as a row without address",
         "<Serial_to_ProfiBus><ProfiBUS_IN><!-- note -->" + goodRead
             + "</ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>",
         "row 1 of ProfiBUS_IN has no IP1", 0, 0},
        {"write row without Mnemonic",
         "<Serial_to_ProfiBus><ProfiBUS_IN>" + goodRead + "</ProfiBUS_IN><ProfiBUS_OUT>" + goodWrite
             + R"(<row IP1="3" IP2="3" IP3="3" IP4="3" Address_Mod="0" NPoint="1" Address_Profi="0"/>)"
             + "</ProfiBUS_OUT></Serial_to_ProfiBus>",
         "row 2 of ProfiBUS_OUT has no Mnemonic", 1, 2},
    };
    for (const auto& c : cases) {
        setValidRow(read, 1); // whatever the tables held before is gone
        setValidRow(write, 1);
        writeFile(sdo, c.xml);
        const Expected<RequestTablesLoad, Error> result = load();
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().kind, c.readable ? ErrorKind::InputRefused : ErrorKind::FileUnreadable) << c.name;
        const QString& error = result.error().text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorHas))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(read.listLength(), c.readRows) << c.name;
        EXPECT_EQ(write.listLength(), c.writeRows) << c.name;
    }
}

TEST_F(SdoFileTest, ReadRowWithoutTypeStopsTheLoadWithTheRowPartlyFilled)
{
    // The second row gives Enable, Port and Slave_ID values that differ from the defaults, so the
    // check below can tell that they were read from the file.
    writeFile(sdo, R"(<Serial_to_ProfiBus><ProfiBUS_IN>
        <row IP1="1" IP2="1" IP3="1" IP4="1" Type="Coil Status" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic="r1"/>
        <row Enable="N" IP1="1" IP2="2" IP3="3" IP4="4" Port="600" Slave_ID="9" Address_Mod="5" NPoint="1" Address_Profi="0" Mnemonic="r2"/>
        </ProfiBUS_IN><ProfiBUS_OUT>
        <row IP1="2" IP2="2" IP3="2" IP4="2" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic="w1"/>
        </ProfiBUS_OUT></Serial_to_ProfiBus>)");
    const Expected<RequestTablesLoad, Error> result = load();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::InputRefused);
    EXPECT_TRUE(result.error().text.contains(QStringLiteral("row 2 of ProfiBUS_IN has no Type")))
        << result.error().text.toStdString();
    EXPECT_EQ(read.text(1, R_Mnemonic), QStringLiteral("r1"));
    // Filled up to the missing attribute, blank after it.
    EXPECT_EQ(read.rowTexts(2), (QStringList{"N", "1.2.3.4", "600", "9", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(write.listLength(), 0) << "the write list is not reached";
}

TEST_F(SdoFileTest, ListsLongerThan512RowsLoadTheFirst512)
{
    // 600 rows are 88 more than a table holds. The row number goes into both Address_Mod and
    // Mnemonic, so it is visible which rows were kept.
    QByteArray xml = "<Serial_to_ProfiBus><ProfiBUS_IN>";
    for (int i = 1; i <= 600; ++i)
        xml +=
            QStringLiteral(
                R"(<row IP1="10" IP2="0" IP3="0" IP4="1" Type="Coil Status" Address_Mod="%1" NPoint="1" Address_Profi="0" Mnemonic="r%1"/>)")
                .arg(i)
                .toUtf8();
    xml += "</ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>";
    writeFile(sdo, xml);
    const Expected<RequestTablesLoad, Error> result = load();
    // Dropping rows is not a failure, so a caller has to ask truncated() to learn of it.
    ASSERT_TRUE(loadedCompletely(result));
    EXPECT_TRUE(result->truncated(SdoList::Read));
    EXPECT_FALSE(result->truncated(SdoList::Write));
    // Index 0 belongs to the read list. It counts the rows in the file, not the 512 that were
    // kept.
    EXPECT_EQ(result->fileRows[0], 600);
    EXPECT_EQ(read.listLength(), 512);
    EXPECT_EQ(read.text(512, R_Mnemonic), QStringLiteral("r512"));

    // The save writes what the table holds, so rows 513 to 600 are now gone from the file and the
    // next load is no longer truncated.
    ASSERT_TRUE(saveRequestTables(sdo, read, write));
    const Expected<RequestTablesLoad, Error> again = load();
    ASSERT_TRUE(loadedCompletely(again));
    ASSERT_FALSE(again->truncated(SdoList::Read));
    EXPECT_EQ(read.listLength(), 512);
}

} // namespace
} // namespace marvex::test
