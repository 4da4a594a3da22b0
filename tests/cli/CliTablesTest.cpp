// marvex-cli map, export, import and diff: the table tools run as a program.
#include "AccessTestSupport.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

class CliTablesTest : public ::testing::Test {
protected:
    CliTablesTest()
    {
        ws.makeConfiguration(QStringLiteral("Line1"));
        writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_IN", "20"}, {"Profi_NB_OUT", "8"}});
    }
    const ActiveConfiguration& cfg() const { return ws.ctx->configuration; }
    CliResult cli(const QStringList& args) const { return runCli(ws.path(), args); }

    TempWorkspace ws;
};

TEST_F(CliTablesTest, MapShowsOverlapsAndRowsPastTheEndWhileCheckStaysAsItWas)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    setRow(read, 1, {{R_Address_Profi, "2"}, {R_NPoint, "2"}});                      // bytes 2..5
    setValidRow(read, 2);
    setRow(read, 2, {{R_Type, "Input Status"}, {R_Address_Profi, "5"}, {R_NPoint, "4"}, {R_Bit, "2"}}); // byte 5 bits 2-5
    setValidRow(write, 1);
    setRow(write, 1, {{R_Address_Profi, "6"}, {R_NPoint, "2"}}); // bytes 6..9 of 8
    ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));

    const QString svgPath = ws.path(QStringLiteral("map.svg"));
    const CliResult r = cli({QStringLiteral("map"), QStringLiteral("Line1"), QStringLiteral("--svg"), svgPath});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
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
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(svg.contains("fill=\"#e02020\""));
    EXPECT_TRUE(svg.contains("Rows 1 and 2 take the same bits in bytes 5 to 5"));

    // Overlaps are no errors; the row past the end fails its check as before, nothing more.
    const CliResult check = cli({QStringLiteral("check"), QStringLiteral("Line1")});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate\n");
}

TEST_F(CliTablesTest, MapRefusesWhatItCannotRead)
{
    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    CliResult r = cli({QStringLiteral("map"), QStringLiteral("Line1")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("sdo.xml")) << r.err.toStdString();
    EXPECT_EQ(r.out, "");

    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN/><ProfiBUS_OUT/></Serial_to_ProfiBus>");
    r = cli({QStringLiteral("map"), QStringLiteral("Line1"), QStringLiteral("--svg"), ws.path(QStringLiteral("no/such/dir/m.svg"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("The map ")) << r.err.toStdString();

    r = cli({QStringLiteral("map"), QStringLiteral("Nowhere")});
    EXPECT_EQ(r.exitCode, 1);
}

} // namespace
} // namespace marvex::test
