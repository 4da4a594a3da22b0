// marvex-cli scan against a Modbus TCP test slave with holes in its map, run as a program.
#include "ModbusTestServer.h"
#include "ScanTestSlave.h"
#include "TestSupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Runs marvex-cli while the slave, in this process, answers it.
CliResult scanCli(const QString& root, const QStringList& args)
{
    QProcess cli;
    // waitForFinished() would block this thread, and a slave served by its event loop could not
    // answer; the loop handles the slave's sockets and the process's signals together.
    QEventLoop loop;
    QObject::connect(&cli, &QProcess::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 60 seconds, so a run that hangs cannot hold the test for ever.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    cli.start(QStringLiteral(MARVEX_CLI), QStringList{"--workspace", root, "scan"} + args);
    if (!cli.waitForStarted(10000)) {
        ADD_FAILURE() << "marvex-cli did not start";
        return {};
    }
    // Gives the program an end of file on its standard input.
    cli.closeWriteChannel();
    loop.exec();
    return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
}

// Unit 1 has holding registers 2 to 5 (table 2) and coils 0 to 9 (table 0); its other addresses
// are holes, and unit 2 is not in the map. The tests expect a register to read as 200 plus its
// address and a coil as its address modulo 2.
ScanMap plantMap()
{
    ScanMap map;
    map.units[1].tables = {{2, {{2, 5}}}, {0, {{0, 9}}}};
    map.identification = {{0, "Acme"}, {1, "GW-7"}, {2, "V1.2"}};
    return map;
}

// Both tables are scanned over addresses 0 to 11, so the expected holes are what the map leaves:
// registers 0 to 1 and 6 to 11, coils 10 to 11. An exception counts as an answer, so unit 1 is
// there, while the silent unit 2 gets neither ranges nor holes.
TEST(CliScan, JsonNamesUnitsIdentificationRangesAndHoles)
{
    TempWorkspace ws;
    HostileSlave slave(scanMapScript(plantMap()));
    const QString csv = ws.path() + "/scan.csv";
    const CliResult r = scanCli(ws.path(), {QStringLiteral("127.0.0.1:%1").arg(slave.port()), "--units", "1-2",
                                            "--tables", "holding,coil", "--range", "0-11", "--rate", "1000",
                                            "--timeout", "100", "--json", "--csv", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    // QJsonObject keeps its keys sorted, so the compact text is the same each time and can be
    // compared as a string.
    EXPECT_EQ(QJsonDocument(json["units"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"([{"answer":"exception 2","unit":1},{"answer":"none","unit":2}])");
    EXPECT_EQ(QJsonDocument(json["identification"].toObject()).toJson(QJsonDocument::Compact).toStdString(),
              R"({"MajorMinorRevision":"V1.2","ProductCode":"GW-7","VendorName":"Acme"})");
    EXPECT_EQ(QJsonDocument(json["ranges"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"([{"first":2,"last":5,"table":"holding register","unit":1,"values":[202,203,204,205]},)"
              R"({"first":0,"last":9,"table":"coil","unit":1,"values":[0,1,0,1,0,1,0,1,0,1]}])");
    EXPECT_EQ(QJsonDocument(json["holes"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"([{"answer":"exception 2","first":0,"last":1,"table":"holding register","unit":1},)"
              R"({"answer":"exception 2","first":6,"last":11,"table":"holding register","unit":1},)"
              R"({"answer":"exception 2","first":10,"last":11,"table":"coil","unit":1}])");
    // The program's own count must agree with the frames the slave received, those to the silent
    // unit 2 included.
    EXPECT_EQ(json["requests"].toInt(), slave.frames());
    // After the address the row holds unit, table, first, last and the number of values (2 to 5 is
    // 4), and it ends in CR LF.
    EXPECT_TRUE(readFile(csv).contains("127.0.0.1:" + QByteArray::number(slave.port())
                                       + ",1,holding register,2,5,4,data,202 203 204 205\r\n"));
}

TEST(CliScan, PlainTextIsAReadableSummary)
{
    TempWorkspace ws;
    ScanMap map = plantMap();
    map.identification.clear();
    HostileSlave slave(scanMapScript(map));
    const CliResult r = scanCli(ws.path(), {QStringLiteral("127.0.0.1:%1").arg(slave.port()), "--tables", "holding",
                                            "--range", "0-20", "--rate", "1000"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<QByteArray> lines = r.out.split('\n');
    // removeLast() and takeLast() need an entry each, so a shorter output stops the test here.
    ASSERT_GE(lines.size(), 2);
    lines.removeLast();                           // the end of the last line
    EXPECT_TRUE(lines.takeLast().endsWith(" s")); // the requests and seconds
    EXPECT_EQ(lines.join('\n').toStdString(), "Units:\n"
                                              "  1: exception 2\n"
                                              "Device identification: none\n"
                                              "Readable ranges:\n"
                                              "  unit 1, holding register 2-5 (4): 202 203 204 205\n"
                                              "Holes:\n"
                                              "  unit 1, holding register 0-1: exception 2\n"
                                              "  unit 1, holding register 6-20: exception 2");
}

TEST(CliScan, ExitCodesOfAnUnreachableSlaveAndOfUsageErrors)
{
    TempWorkspace ws;
    const QString nobody = QStringLiteral("127.0.0.1:%1").arg(freeLocalPort());
    // The wrong options are combined with an address where nobody listens: exit code 2 and not 1
    // shows that they are refused before a connection is tried. Port 0 and address 65536 lie one
    // step outside their ranges.
    const struct {
        QStringList args;
        int exit;
        const char* err;
    } cases[] = {
        {{nobody}, 1, "cannot be reached"},
        {{}, 2, "HOST[:PORT]"},
        {{"127.0.0.1:0"}, 2, "HOST:PORT with a port of 1 to 65535"},
        {{"127.0.0.1:70000"}, 2, "HOST:PORT with a port of 1 to 65535"},
        {{nobody, "--units", "5-3"}, 2, "--units takes"},
        {{nobody, "--units", "256"}, 2, "--units takes"},
        {{nobody, "--range", "0-65536"}, 2, "--range takes"},
        {{nobody, "--tables", "holding,outputs"}, 2, "--tables takes"},
        {{nobody, "--rate", "0"}, 2, "--rate takes"},
        {{nobody, "--timeout", "5"}, 2, "--timeout takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // runCli is enough, since no slave in this process has to answer.
        const CliResult r = runCli(ws.path(), QStringList{"scan"} + c.args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
} // namespace marvex::test
