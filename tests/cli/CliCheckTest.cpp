// marvex-cli check CONFIG on ParGen.xml.
#include "ImageTestSupport.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

class CliCheckTest : public ::testing::Test {
protected:
    CliCheckTest() { ws.makeConfiguration("Conf"); }
    QString parGenPath() const { return ws.ctx->configuration.parGenPath(); }
    QByteArray line(int message) const { return ws.ctx->msg(message).toUtf8() + '\n'; }
    CliResult check(const QString& name = QStringLiteral("Conf")) const
    {
        return runCli(ws.path(), {QStringLiteral("check"), name});
    }
    TempWorkspace ws;
};

} // namespace

TEST_F(CliCheckTest, ValidOrMissingFilePassesSilently)
{
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    writeFile(parGenPath(), fixture("core/params/fixtures/ParGen_custom.xml"));
    r = check();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
}

TEST_F(CliCheckTest, PrintsEveryFailureInCheckOrder)
{
    // Hardware with jumper, port 10000, a bad address octet, station address and input size:
    // the dialog's checks first; then the gateway, which that dialog does not show but whose
    // octets its image always holds.
    writeFile(parGenPath(), parGenXml({{"Device_Type", "0"},
                                       {"TCP_IP_2", "300"},
                                       {"TCP_GA_1", "x"},
                                       {"TCP_Port", "10000"},
                                       {"Profi_ID", "abc"},
                                       {"Profi_NB_IN", "245"}}));
    const CliResult r = check();
    EXPECT_EQ(r.exitCode, 1);
    const QString gateway =
        ws.ctx->msg(Msg::ImageNotAnInteger).arg(ws.ctx->msg(Msg::ImageElement).arg("TCP_GA_1"), "x");
    EXPECT_EQ(r.out, line(354) + line(123) + line(124) + line(122)
                         + (QDir::toNativeSeparators(parGenPath()) + ": " + gateway + '\n').toUtf8());
}

TEST_F(CliCheckTest, DefaultsOfMissingElementsAreChecked)
{
    // A Device_Type other than 1 is the hardware with jumper, whose port is checked.
    writeFile(parGenPath(), parGenXml({{"Device_Type", "5"}, {"TCP_Port", "70000"}}));
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, line(122));

    // The current hardware: a missing element takes the dialog's default, which passes.
    // A declaration ahead of the root is passed over: the root's values are checked.
    writeFile(parGenPath(), "<?xml version=\"1.0\"?><GeneralParameter><Device_Type>1</Device_Type>"
                            "<Profi_ID>0</Profi_ID></GeneralParameter>");
    r = check();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, line(123));

    // The older image holds every parameter: there a missing element is refused, named.
    writeFile(parGenPath(), parGenXml({{"Device_Type", "0"}}, {"TCP_TimeOut", "Profi_Baud"}));
    r = check();
    EXPECT_EQ(r.exitCode, 1);
    const QString path = QDir::toNativeSeparators(parGenPath());
    EXPECT_EQ(r.out, (ws.ctx->msg(Msg::ImageElementMissing).arg(path, "TCP_TimeOut") + '\n'
                      + ws.ctx->msg(Msg::ImageElementMissing).arg(path, "Profi_Baud") + '\n')
                         .toUtf8());
}

TEST_F(CliCheckTest, UnreadableFileExitsTwo)
{
    writeFile(parGenPath(), "<GeneralParameter><Profi_ID>0</Profi_ID>");
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("ParGen.xml")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("line 1")) << r.err.toStdString();

    r = runCli(ws.path(), {QStringLiteral("check")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Usage: marvex-cli [--workspace DIR] check")) << r.err.toStdString();
}

// Refused input like a configuration that fails a check: exit 1 (it was 2 before the one
// exit-code table).
TEST_F(CliCheckTest, AnUnknownConfigurationIsRefused)
{
    const CliResult r = check(QStringLiteral("NoSuchConfiguration"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, ws.ctx->msg(Msg::ProjectNotValid).toUtf8() + ": NoSuchConfiguration\n");
}

TEST_F(CliCheckTest, RequestListLinesFollowTheParGenLines)
{
    // Current hardware with a bad station address; read row 1 asks for no register, write
    // row 1 has an empty Type.
    writeFile(parGenPath(), "<GeneralParameter><Device_Type>1</Device_Type><Profi_ID>0</Profi_ID></GeneralParameter>");
    const QByteArray row = "Enable=\"Y\" IP1=\"10\" IP2=\"0\" IP3=\"0\" IP4=\"7\" Port=\"502\" Slave_ID=\"1\" "
                           "Address_Mod=\"0\" PollTime=\"1000\" MaxError=\"0\" Address_Profi=\"0\" Bit=\"0\" "
                           "Swap=\"Y\" Mnemonic=\"\"";
    writeFile(ws.ctx->configuration.sdoPath(),
              "<Serial_to_ProfiBus><ProfiBUS_IN><row " + row
                  + " Type=\"Holding Register\" NPoint=\"0\"/></ProfiBUS_IN>"
                    "<ProfiBUS_OUT><row "
                  + row + " Type=\"\" NPoint=\"1\" OnChange=\"N\"/></ProfiBUS_OUT></Serial_to_ProfiBus>");
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 1);
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    EXPECT_EQ(lines[0] + '\n', line(123));
    EXPECT_EQ(lines[1], "Error row 1!! [Modbus Read] NPoint must be between 1 and 125");
    EXPECT_TRUE(lines[2].startsWith("Error row 1!! [Modbus Write]")) << lines[2].toStdString();

    // An sdo.xml that is not well-formed: exit 2 with the reason on stderr.
    writeFile(ws.ctx->configuration.sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    r = check();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("sdo.xml")) << r.err.toStdString();
}
