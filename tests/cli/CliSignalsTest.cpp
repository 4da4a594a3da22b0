// marvex-cli signals list CONFIG [--json].
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

class CliSignalsTest : public ::testing::Test {
protected:
    CliSignalsTest() { ws.makeConfiguration("Conf"); }
    CliResult signalsList(const QStringList& more = {}) const
    {
        return runCli(ws.path(),
                      QStringList{QStringLiteral("signals"), QStringLiteral("list"), QStringLiteral("Conf")} + more);
    }
    TempWorkspace ws;
};

TEST_F(CliSignalsTest, AConfigurationWithoutSignalsListsNone)
{
    CliResult r = signalsList();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "name\tdescription\tlist\tslave\tport\tunit\ttable\taddress\ttype\tbit\torder\tscale\toffset\t"
                     "units\tbyte\tarea_bit\tstate\tplc\n");
    EXPECT_EQ(r.err, "");

    r = signalsList({QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object(), QJsonDocument::fromJson(R"({"signals": []})").object())
        << r.out.toStdString();
}

TEST_F(CliSignalsTest, ListsThatFailTheirChecksPlaceNothing)
{
    writeFile(ws.ctx->configuration.sdoPath(),
              "<Serial_to_ProfiBus><ProfiBUS_IN><row Enable=\"Y\" IP1=\"10\" IP2=\"0\" IP3=\"0\" IP4=\"7\" "
              "Port=\"502\" Slave_ID=\"1\" Type=\"Holding Register\" Address_Mod=\"0\" NPoint=\"0\" "
              "PollTime=\"1000\" MaxError=\"0\" Address_Profi=\"0\" Bit=\"0\" Swap=\"N\" Mnemonic=\"\"/>"
              "</ProfiBUS_IN><ProfiBUS_OUT/></Serial_to_ProfiBus>");
    CliResult r = signalsList({QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error row 1!! [Modbus Read] NPoint must be between 1 and 125\n");

    writeFile(ws.ctx->configuration.sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    r = signalsList();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("sdo.xml")) << r.err.toStdString();
}

TEST_F(CliSignalsTest, AnUnknownSubcommandIsAUsageError)
{
    const CliResult r = runCli(ws.path(), {QStringLiteral("signals"), QStringLiteral("show"), QStringLiteral("Conf")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("marvex-cli signals: unknown subcommand show\n")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("signals [options] SUBCOMMAND CONFIG")) << r.err.toStdString();
}

} // namespace
