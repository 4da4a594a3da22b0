// The sdo.xml part of marvex-cli check: the same checks as the dialog, with the parameters of
// ParGen.xml, every failing check listed.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "core/access/RequestTableFile.h"
#include "core/access/SdoCheck.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

TEST_F(SdoCheckTest, NoFileOrValidListsGiveNoLines)
{
    SdoCheckReport r = report();
    EXPECT_TRUE(r.lines.isEmpty());

    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));
    r = report();
    EXPECT_TRUE(r.lines.isEmpty());
}

TEST_F(SdoCheckTest, ParametersComeFromParGenWithTheirDefaults)
{
    storeInvalidLists();
    // No ParGen.xml: older hardware, areas of 244 bytes: the port is not checked.
    EXPECT_EQ(report().lines, QStringList{"Error row 2!! [Modbus Read] NPoint must be between 1 and 125"});

    // The stored lists stay the same; only the parameters change. Device type 1 brings in the port
    // check, and an output area of 16 bytes limits Position to 0 to 15. Read lines come before
    // write lines, and one row can give several.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}, {"Profi_NB_OUT", "16"}});
    EXPECT_EQ(report().lines,
              (QStringList{
                  "Error row 2!! [Modbus Read] Port must be between 0 and 65535",
                  "Error row 2!! [Modbus Read] NPoint must be between 1 and 125",
                  "Error row 1!! [Modbus Write] Position must be between 0 and 15",
                  "Error row 1!! [Modbus Write] Too many bytes to read starting from the Position indicate",
              }));
}

TEST_F(SdoCheckTest, MissingRowsPortComesFromParGen)
{
    // Rows without Port take TCP_Port; 70000 fails the port check on the current hardware.
    writeFile(cfg().sdoPath(), R"(<Serial_to_ProfiBus><ProfiBUS_IN>
        <row IP1="1" IP2="1" IP3="1" IP4="1" Type="Input Register" Address_Mod="0" NPoint="1" Address_Profi="0" Mnemonic=""/>
        </ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>)");
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}, {"TCP_Port", "70000"}});
    EXPECT_EQ(report().lines, QStringList{"Error row 1!! [Modbus Read] Port must be between 0 and 65535"});
    // Without TCP_Port the default applies to the same row and passes, so the error above came
    // from the parameter and not from sdo.xml.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}});
    EXPECT_TRUE(report().lines.isEmpty());
}

TEST_F(SdoCheckTest, IncompleteFileIsUnreadable)
{
    // The elements are never closed, so the parser stops. That makes the whole check fail with an
    // error, instead of giving a report with lines.
    writeFile(cfg().sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    Result<SdoCheckReport> r = check();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(QStringLiteral("line 1"))) << r.error().toStdString();

    // This text is well-formed, but its row stops after IP1. The error names the row, its list and
    // the first attribute found missing.
    writeFile(cfg().sdoPath(),
              "<Serial_to_ProfiBus><ProfiBUS_IN><row IP1=\"1\"/></ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>");
    r = check();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(QStringLiteral("row 1 of ProfiBUS_IN has no IP2"))) << r.error().toStdString();
}

TEST_F(SdoCheckTest, RowsPast512AreRefusedNamingTheListAndItsCount)
{
    QByteArray xml = "<Serial_to_ProfiBus><ProfiBUS_IN>";
    for (int i = 1; i <= 520; ++i)
        xml += QByteArray(R"(<row IP1="1" IP2="1" IP3="1" IP4="1" Type="Coil Status" Address_Mod="0" NPoint=")")
               + (i > 512 ? "0" : "1") + R"(" Address_Profi="0" Mnemonic=""/>)";
    xml += "</ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>";
    writeFile(cfg().sdoPath(), xml);
    // No window shows the rows past the 512th, so they would reach the device unseen.
    EXPECT_EQ(report().lines, QStringList{"ProfiBUS_IN holds 520 rows; a list holds at most 512"});
}

} // namespace
} // namespace marvex::test
