// marvex-cli map, export, import and diff: the table tools run as a program.
#include "AccessTestSupport.h"

#include <QDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Runs marvex-cli's table commands on a temporary workspace and checks exit codes, printed text
// and the files left behind. The constructor prepares the configuration Line1 with a 20-byte input
// and an 8-byte output area, and the byte positions in the tests are chosen around those sizes. A
// test usually saves request tables straight to sdo.xml, runs the program through cli(), then
// reads the files again to see what changed. cfg() follows the configuration made last, so a test
// with two configurations has to copy the first before making the second.
class CliTablesTest : public ::testing::Test {
protected:
    CliTablesTest()
    {
        ws.makeConfiguration(QStringLiteral("Line1"));
        writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "20"}, {"Profi_NB_OUT", "8"}});
    }
    // Returns a reference into the workspace's context. A caller that goes on to make another
    // configuration must keep a copy if it still needs the old paths.
    const ActiveConfiguration& cfg() const { return ws.ctx->configuration; }
    CliResult cli(const QStringList& args) const { return runCli(ws.path(), args); }

    TempWorkspace ws;
};

// Expected marks for the read list: row 1 fills bytes 2 to 5 and row 2 takes four bits of byte 5,
// so bytes 2, 3 and 4 show # and byte 5 shows X. That makes 4 bytes used, 16 free and 1 overlap.
// In the write list bytes 6 to 9 meet an area of 8: bytes 6 and 7 are drawn and counted as used,
// and bytes 8 and 9 appear only in the closing message.
TEST_F(CliTablesTest, MapShowsOverlapsAndRowsPastTheEndWhileCheckStaysAsItWas)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    setRow(read, 1, {{R_Address_Profi, "2"}, {R_NPoint, "2"}}); // bytes 2..5
    setValidRow(read, 2);
    setRow(read, 2,
           {{R_Type, "Input Status"}, {R_Address_Profi, "5"}, {R_NPoint, "4"}, {R_Bit, "2"}}); // byte 5 bits 2-5
    setValidRow(write, 1);
    setRow(write, 1, {{R_Address_Profi, "6"}, {R_NPoint, "2"}}); // bytes 6..9 of 8
    ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));

    const QString svgPath = ws.path(QStringLiteral("map.svg"));
    const CliResult r = cli({QStringLiteral("map"), QStringLiteral("Line1"), QStringLiteral("--svg"), svgPath});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Overlaps and rows past the end belong to the map's result, so they appear on stdout with
    // exit code 0 and leave stderr empty.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral("Marks: . free, # every bit taken, : some bits taken, X bits taken by two rows or more\n"
                             "\n"
                             "Input area (read list): 20 bytes, 4 used, 16 free, 1 overlaps\n"
                             "    0  ..###X.. ........\n"
                             "   16  ....\n"
                             "Rows 1 and 2 take the same bits in bytes 5 to 5\n"
                             "\n"
                             "Output area (write list): 8 bytes, 2 used, 6 free, 0 overlaps\n"
                             "    0  ......##\n"
                             "Row 1 runs past the end of the area: bytes 8 to 9\n"));

    // The picture is well-formed XML and draws the shared bits in red.
    const QByteArray svg = readFile(svgPath);
    // The loop also ends at the first XML error, because atEnd() turns true then. Only hasError()
    // afterwards tells a complete picture from a broken one.
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(svg.contains("fill=\"#e02020\""));
    EXPECT_TRUE(svg.contains("Rows 1 and 2 take the same bits in bytes 5 to 5"));

    // Overlaps are no errors; the row past the end fails its check as before, nothing more.
    const CliResult check = cli({QStringLiteral("check"), QStringLiteral("Line1")});
    // map gave 0 for these same tables. The exact comparison of stdout shows that check adds no
    // line for the overlap of rows 1 and 2.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate\n");
}

TEST_F(CliTablesTest, MapRefusesWhatItCannotRead)
{
    // Both elements are left open, so the file cannot be read to its end. The map must not print
    // the part it could read, hence the check for an empty stdout.
    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    CliResult r = cli({QStringLiteral("map"), QStringLiteral("Line1")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("sdo.xml")) << r.err.toStdString();
    EXPECT_EQ(r.out, "");

    // Two empty lists are valid input, which leaves the missing folder of the SVG path as the only
    // reason to fail.
    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN/><ProfiBUS_OUT/></Serial_to_ProfiBus>");
    r = cli({QStringLiteral("map"), QStringLiteral("Line1"), QStringLiteral("--svg"),
             ws.path(QStringLiteral("no/such/dir/m.svg"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("The map ")) << r.err.toStdString();

    // An unknown configuration gives 1 here, while a file that cannot be read or written gives 2.
    // diff answers the same unknown name with 2.
    r = cli({QStringLiteral("map"), QStringLiteral("Nowhere")});
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(CliTablesTest, ExportImportExportGivesTheSameFileAndTheSameSdoXml)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    // Quotes, a comma, a semicolon, a line break and two non-ASCII letters in one cell: the text
    // survives only if export quotes it and import undoes exactly that quoting.
    setRow(read, 1, {{R_Mnemonic, "Tank \"B\", level; top\nzweite Zeile \xC3\xA4\xC3\xB6"}});
    setValidRow(read, 2);
    // Texts that a cleanup would alter: a disabled row, an empty port and an address with a
    // leading blank. If " 3" came back as "3", sdo.xml would differ.
    setRow(read, 2, {{R_Enable, "N"}, {R_Port, ""}, {R_Address_Profi, " 3"}});
    setValidRow(write, 1);
    ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));
    // Taken after saving and before the import, so the later comparison is byte for byte. It
    // covers the write list too, which import --read has to leave as it was.
    const QByteArray sdo = readFile(cfg().sdoPath());

    const QString first = ws.path(QStringLiteral("read.csv"));
    const QString second = ws.path(QStringLiteral("again.csv"));
    CliResult r = cli({QStringLiteral("export"), QStringLiteral("Line1"), QStringLiteral("--read"), first});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({QStringLiteral("import"), QStringLiteral("Line1"), first, QStringLiteral("--read")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(cfg().sdoPath()), sdo);
    // The second export goes to a file of its own, so that both CSV files exist for the
    // comparison.
    r = cli({QStringLiteral("export"), QStringLiteral("Line1"), QStringLiteral("--read"), second});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(second), readFile(first));
}

TEST_F(CliTablesTest, ImportReplacesOneListOrNothing)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    setValidRow(write, 1);
    setRow(write, 1, {{R_Mnemonic, "kept"}});
    ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));
    const QByteArray sdo = readFile(cfg().sdoPath());

    // A semicolon file whose second row points past the 8-byte output area.
    const QString csv = ws.path(QStringLiteral("out.csv"));
    // The literal is split after \xBF on purpose: a hex escape takes all hex digits that follow,
    // so the E of Enable would become part of it. The three bytes are the UTF-8 byte order mark,
    // and the lines end in CR LF, so the import has to cope with both.
    writeFile(csv, "\xEF\xBB\xBF"
                   "Enable;IP1;IP2;IP3;IP4;Port;Slave_ID;Type;Address_Mod;NPoint;PollTime;OnChange;MaxError;"
                   "Address_Profi;Bit;Swap;Mnemonic\r\n"
                   "Y;10;0;0;5;502;1;Coil Status;0;16;0;Y;0;0;0;N;valve\r\n"
                   "Y;10;0;0;6;502;1;Holding Register;0;2;0;N;0;6;0;Y;motor\r\n");
    CliResult r = cli({QStringLiteral("import"), QStringLiteral("Line1"), QStringLiteral("--write"), csv});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err),
              QDir::toNativeSeparators(csv)
                  + QStringLiteral(" was not imported; nothing was changed.\n"
                                   "Line 3, column 14 (Address_Profi): [Modbus Write] Too many bytes to read "
                                   "starting from the Position indicate\n"));
    // The valve row was valid by itself. Unchanged bytes show that one bad row stops the whole
    // import and not just that row.
    EXPECT_EQ(readFile(cfg().sdoPath()), sdo);

    // With 10 output bytes the motor row's bytes 6 to 9 just fit, so the same CSV is now accepted.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "20"}, {"Profi_NB_OUT", "10"}});
    r = cli({QStringLiteral("import"), QStringLiteral("Line1"), QStringLiteral("--write"), csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    RequestTable readBack(SdoList::Read);
    RequestTable writeBack(SdoList::Write);
    ASSERT_TRUE(loadedCompletely(loadRequestTables(cfg().sdoPath(), 502, readBack, writeBack, english())));
    // The read list still has its one row with the same texts. The write list went from one row to
    // two, and valve stands where "kept" was: the import replaces a list and does not append to
    // it.
    EXPECT_EQ(readBack.rowTexts(1), read.rowTexts(1));
    EXPECT_EQ(readBack.listLength(), 1);
    EXPECT_EQ(writeBack.listLength(), 2);
    EXPECT_EQ(writeBack.text(1, R_Mnemonic), QStringLiteral("valve"));
    // The file carries the address in the four columns IP1 to IP4, and the table holds it as one
    // text.
    EXPECT_EQ(writeBack.text(2, R_IP), QStringLiteral("10.0.0.6"));

    // A list named twice, or none, is a usage error.
    r = cli(
        {QStringLiteral("import"), QStringLiteral("Line1"), QStringLiteral("--write"), QStringLiteral("--read"), csv});
    EXPECT_EQ(r.exitCode, 2);
    r = cli({QStringLiteral("export"), QStringLiteral("Line1"), csv});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(CliTablesTest, DiffOfConfigurationsAndOfImagesExitsByTheOutcome)
{
    // A copy and not a reference, because making Line2 changes what cfg() returns.
    const ActiveConfiguration first = cfg();
    ws.makeConfiguration(QStringLiteral("Line2"));
    const ActiveConfiguration second = cfg();
    // The same values the constructor gave Line1, so that the request tables are the only
    // difference between the two configurations.
    writeParGen(second.parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "20"}, {"Profi_NB_OUT", "8"}});
    RequestTable read(SdoList::Read);
    const RequestTable write(SdoList::Write);
    // Line1 is saved while both lists are still empty. The row added afterwards goes to Line2
    // alone, which is why the diff must report it as only in B.
    ASSERT_TRUE(saveRequestTables(first.sdoPath(), read, write));
    setValidRow(read, 1);
    ASSERT_TRUE(saveRequestTables(second.sdoPath(), read, write));

    CliResult r = cli({QStringLiteral("diff"), QStringLiteral("Line1"), QStringLiteral("Line1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    r = cli({QStringLiteral("diff"), QStringLiteral("Line1"), QStringLiteral("Line2")});
    // Exit code 1 means that differences were found, 0 that there are none, and 2 that the
    // comparison could not be made.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("read list, row 1: only in B (Enable=Y, IP1=192,")) << r.out.toStdString();
    EXPECT_EQ(r.out.count('\n'), 1);

    // The image comparisons below need both bank.bin files, so each configuration is built first.
    ASSERT_EQ(cli({QStringLiteral("build"), QStringLiteral("Line1")}).exitCode, 0);
    ASSERT_EQ(cli({QStringLiteral("build"), QStringLiteral("Line2")}).exitCode, 0);
    const QString bankA = first.bankPath();
    const QString bankB = second.bankPath();
    r = cli({QStringLiteral("diff"), bankA, bankA});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({QStringLiteral("diff"), bankA, bankB});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The added read row shows up in the image as a request count going from 0 to 1, and that line
    // must come first.
    EXPECT_TRUE(r.out.startsWith("general block, requests_in_use: \"0\" -> \"1\"\n")) << r.out.toStdString();

    // Unreadable inputs and a mix of kinds.
    writeFile(ws.path(QStringLiteral("short.bin")), "abc");
    r = cli({QStringLiteral("diff"), bankA, ws.path(QStringLiteral("short.bin"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("not a device image")) << r.err.toStdString();
    // The name error gives 2 here and not 1, since 1 would read as "the two differ".
    r = cli({QStringLiteral("diff"), QStringLiteral("Line1"), QStringLiteral("Nowhere")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Error! Project not Valid: Nowhere\n");
    r = cli({QStringLiteral("diff"), bankA, QStringLiteral("Line1")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("must both be configurations or both device image files")) << r.err.toStdString();
}

} // namespace
} // namespace marvex::test
