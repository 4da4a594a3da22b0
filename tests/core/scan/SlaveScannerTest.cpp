// The scan of a slave against Modbus TCP test slaves on 127.0.0.1: maps with holes, units that
// answer or not, the device identification, and slaves that drop, flood or answer nonsense.
#include "HostileSlave.h"
#include "ModbusTestServer.h"
#include "ScanTestSlave.h"
#include "core/scan/SlaveScanner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Runs whole scans against scripted slaves and compares what the scanner reports with the map the
// slave answered from. Typically a test fills a ScanMap, turns it into the script of a
// HostileSlave, points settingsOf at that slave's port and drives the scanner through runScan.
// rangesOf and holesOf then turn the result into lines of text, so that one string comparison
// covers unit, table, bounds and order. Some tests wrap the script to record function codes or
// arrival times, or to break the connection. Slave and scanner share one thread, so neither gets
// on unless an event loop runs.
constexpr ModbusTable kCoil = ModbusTable::Coil;
constexpr ModbusTable kHolding = ModbusTable::HoldingRegister;
constexpr ModbusTable kInput = ModbusTable::InputRegister;

// Units and identification keep the defaults of ScanSettings, which the tests that want something
// else override. The high rate and short timeout keep a scan of many requests, or of units that
// stay silent, brief.
ScanSettings settingsOf(int port, std::vector<ModbusTable> tables, int first, int last)
{
    ScanSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.tables = std::move(tables);
    s.first = first;
    s.last = last;
    s.rate = 1000;
    s.timeoutMs = 150;
    return s;
}

// Runs the scan to its end on an event loop of its own (runUntil sleeps between its rounds,
// which would set the pace of a slave in this same thread).
ScanEnd runScan(SlaveScanner& scanner, int ms = 30000)
{
    QEventLoop loop;
    scanner.finished = [&](ScanEnd) { loop.quit(); };
    // A bound for a scan that never finishes: the loop quits with the scanner still running and
    // the check after it fails, so the test does not hang. With the loop as its context, the timer
    // is dropped once the loop is gone.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    scanner.start();
    // start() may end the scan before it returns. The quit() from finished then comes before
    // exec() and has no effect, so entering the loop would wait out the whole time limit.
    if (scanner.end() == ScanEnd::Running)
        loop.exec();
    EXPECT_NE(scanner.end(), ScanEnd::Running);
    return scanner.end();
}

// "unit table first-last" a line, each range; values checked against the map's.
std::string rangesOf(const ScanResult& result)
{
    QStringList lines;
    for (const ScanRange& r : result.ranges) {
        lines << QStringLiteral("%1 %2 %3-%4").arg(r.unit).arg(modbusTableName(r.table)).arg(r.first).arg(r.last);
        // Each address of a range needs its value. The value expected depends on table and
        // address, so values shifted by one address or taken from another table show up here.
        EXPECT_EQ(r.values.size(), r.count());
        for (int k = 0; k < r.values.size(); ++k)
            EXPECT_EQ(r.values[k], scanMapValue(int(r.table), r.first + k)) << r.first + k;
    }
    return lines.join(QLatin1Char(10)).toStdString();
}

std::string holesOf(const ScanResult& result)
{
    QStringList lines;
    for (const ScanHole& h : result.holes)
        lines << QStringLiteral("%1 %2 %3-%4 %5")
                     .arg(h.unit)
                     .arg(modbusTableName(h.table))
                     .arg(h.first)
                     .arg(h.last)
                     .arg(scanAnswerText(h.answer));
    return lines.join(QLatin1Char(10)).toStdString();
}

TEST(SlaveScanner, TheSlaveIsHostOrHostAndPort)
{
    // The port may be 1 to 65535 and is 502 when left out; 0 and 65536 lie just outside. A colon
    // with nothing on either side of it is refused, and so is a host that has colons of its own.
    const struct {
        const char* text;
        const char* slave; // empty: refused
    } cases[] = {
        {"10.0.0.7", "10.0.0.7:502"},
        {"plc.local:1502", "plc.local:1502"},
        {"h:65535", "h:65535"},
        {"h:0", ""},
        {"h:65536", ""},
        {"h:", ""},
        {":502", ""},
        {"", ""},
        {"a b", ""},
        {"::1", ""},
        {"h:x", ""},
    };
    for (const auto& c : cases) {
        const std::optional<SlaveTarget> slave = scanSlaveOf(QLatin1String(c.text));
        // A refused text gives no slave, which becomes a null QString here; Qt compares that equal
        // to the empty text of the table.
        EXPECT_EQ(slave ? slave->text() : QString(), QLatin1String(c.slave)) << c.text;
    }
}

TEST(SlaveScanner, FindsTheReadableRangesAndTheHolesOfEachTable)
{
    ScanMap map;
    // The keys are the numbers of ModbusTable: 2 holding registers, 0 coils. Input registers have
    // no entry, so each read of them gets exception 1. The coils run on to 2100, past the end of
    // the scan at 1999, and the single register 1999 sits right at that end.
    map.units[1].tables = {{2, {{100, 199}, {300, 304}, {1000, 1249}, {1999, 1999}}}, {0, {{0, 9}, {17, 2100}}}};
    HostileSlave slave(scanMapScript(map));
    SlaveScanner scanner(settingsOf(slave.port(), {kHolding, kCoil, kInput}, 0, 1999));
    ASSERT_EQ(runScan(scanner), ScanEnd::Done);
    const ScanResult& r = scanner.result();
    // The tables come in the order the settings name them, not in that of their numbers, and the
    // last coil range is cut at 1999.
    EXPECT_EQ(rangesOf(r), "1 holding register 100-199\n1 holding register 300-304\n1 holding register 1000-1249\n"
                           "1 holding register 1999-1999\n1 coil 0-9\n1 coil 17-1999");
    // Ranges and holes together cover 0-1999 of each table without gap or overlap. For example,
    // the holding registers go 0-99 hole, 100-199 range, 200-299 hole, 300-304 range.
    EXPECT_EQ(holesOf(r), "1 holding register 0-99 exception 2\n1 holding register 200-299 exception 2\n"
                          "1 holding register 305-999 exception 2\n1 holding register 1250-1998 exception 2\n"
                          "1 coil 10-16 exception 2\n1 input register 0-1999 exception 1");
    // The scanner's own count must match what reached the slave, the unit probe and the
    // identification included.
    EXPECT_EQ(r.requests, slave.frames());
    const ScanProgress p = scanner.progress();
    EXPECT_EQ(p.done, p.total);
    EXPECT_EQ(p.leftMs, 0);
}

// Large reads narrowed by halving take a few requests for each edge of a range, not one for
// each address.
TEST(SlaveScanner, HalvingNeedsFarFewerRequestsThanOnePerAddress)
{
    ScanMap map;
    // The holes are 500-502 and 7000, each far smaller than one large read, so the scan finds them
    // only by narrowing a read that failed.
    map.units[1].tables = {{2, {{0, 499}, {503, 6999}, {7001, 65535}}}};
    HostileSlave slave(scanMapScript(map));
    SlaveScanner scanner(settingsOf(slave.port(), {kHolding}, 0, 9999));
    ASSERT_EQ(runScan(scanner), ScanEnd::Done);
    EXPECT_EQ(rangesOf(scanner.result()),
              "1 holding register 0-499\n1 holding register 503-6999\n1 holding register 7001-9999");
    EXPECT_EQ(holesOf(scanner.result()),
              "1 holding register 500-502 exception 2\n1 holding register 7000-7000 exception 2");
    // 80 large reads and about 7 halvings at each of the four edges, against 10000 singles.
    EXPECT_LT(scanner.result().requests, 150);
}

TEST(SlaveScanner, ProbesEachUnitAndScansThoseThatAnswer)
{
    ScanMap map;
    map.units[2].tables = {{2, {{0, 3}}}};
    // Address 0 is a hole here, so the unit answers the probe with exception 2. That still proves
    // the unit is there, and it has to be scanned.
    map.units[4].tables = {{2, {{2, 9}}}};
    map.units[5].tables = {}; // answers, with exception 01 for every table
    struct Case {
        // Without a value units 1 and 3 stay silent and the probe runs into its timeout. 0x0B is
        // the exception a gateway sends when the device behind it does not respond, so it must
        // count as absent although an answer came.
        std::optional<int> otherUnits;
        const char* others; // the answer of units 1 and 3
    } cases[] = {{std::nullopt, "none"}, {0x0B, "exception 11"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.others);
        map.otherUnits = c.otherUnits;
        HostileSlave slave(scanMapScript(map));
        ScanSettings settings = settingsOf(slave.port(), {kHolding}, 0, 9);
        settings.firstUnit = 1;
        settings.lastUnit = 5;
        SlaveScanner scanner(settings);
        ASSERT_EQ(runScan(scanner), ScanEnd::Done);
        QStringList units;
        for (const ScanUnit& u : scanner.result().units)
            units << QStringLiteral("%1 %2").arg(u.unit).arg(scanAnswerText(u.answer));
        // arg() fills both places of %1, since units 1 and 3 answer alike.
        EXPECT_EQ(units.join(", "), QStringLiteral("1 %1, 2 data, 3 %1, 4 exception 2, 5 exception 1").arg(c.others));
        // Units 1 and 3 appear neither here nor among the holes: a unit that is not there is not
        // scanned. Unit 5 is there but has no table, so its whole span becomes one hole.
        EXPECT_EQ(rangesOf(scanner.result()), "2 holding register 0-3\n4 holding register 2-9");
        EXPECT_EQ(holesOf(scanner.result()), "2 holding register 4-9 exception 2\n4 holding register 0-1 exception 2\n"
                                             "5 holding register 0-9 exception 1");
    }
}

TEST(SlaveScanner, ReadsTheDeviceIdentificationWhenTheDeviceHasIt)
{
    const std::vector<std::pair<int, QByteArray>> full = {
        {0, "Acme"}, {1, "GW-7"}, {2, "V1.2"}, {3, "http://acme.example"}, {4, "Gateway"}, {5, "GW-7 DP"}};
    struct Case {
        std::vector<std::pair<int, QByteArray>> objects;
        // Two objects an answer cannot carry all six at once, so the first case needs the scanner
        // to ask on and join the parts in order. The second case fits into one answer.
        int perAnswer;
        const char* identification; // empty: none
    } cases[] = {
        {full, 2,
         "VendorName=Acme ProductCode=GW-7 MajorMinorRevision=V1.2 VendorUrl=http://acme.example "
         "ProductName=Gateway ModelName=GW-7 DP"},
        {{{0, "Acme"}, {1, "GW-7"}, {2, "V1.2"}}, 3, "VendorName=Acme ProductCode=GW-7 MajorMinorRevision=V1.2"},
        {{}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identification);
        ScanMap map;
        map.units[1].tables = {{2, {{0, 9}}}};
        map.identification = c.objects;
        map.objectsPerAnswer = c.perAnswer;
        HostileSlave slave(scanMapScript(map));
        SlaveScanner scanner(settingsOf(slave.port(), {kHolding}, 0, 9));
        ASSERT_EQ(runScan(scanner), ScanEnd::Done);
        const auto& identification = scanner.result().identification;
        // Without objects the result must hold no identification at all, not an empty list. The
        // assertion also guards the dereference below.
        ASSERT_EQ(identification.has_value(), *c.identification != '\0');
        if (!identification)
            continue;
        QStringList objects;
        for (const ModbusDeviceObject& o : *identification)
            objects << deviceObjectName(o.id) + '=' + deviceObjectText(o);
        EXPECT_EQ(objects.join(' '), QLatin1String(c.identification));
        EXPECT_EQ(rangesOf(scanner.result()), "1 holding register 0-9");
    }
}

// Whatever the scan meets, it sends only the four reads and the device identification read.
TEST(SlaveScanner, SendsReadsOnly)
{
    ScanMap map;
    // All four tables are mapped, each with a different range inside 0-99, so every read function
    // meets both data and refusals and has to narrow its reads.
    map.units[1].tables = {{0, {{0, 40}}}, {1, {{5, 9}}}, {2, {{0, 3}}}, {3, {{8, 8}}}};
    map.identification = {{0, "Acme"}};
    // A sorted map, so the codes come out in rising order whatever the order of the requests.
    std::map<int, int> functions;
    const HostileSlave::Script answer = scanMapScript(map);
    HostileSlave slave([&](const Exchange& e) {
        ++functions[e.function];
        answer(e);
    });
    SlaveScanner scanner(settingsOf(slave.port(), {kCoil, ModbusTable::DiscreteInput, kHolding, kInput}, 0, 99));
    ASSERT_EQ(runScan(scanner), ScanEnd::Done);
    QStringList sent;
    for (const auto& [function, count] : functions)
        sent << QString::number(function);
    // 1 to 4 are the reads of the four tables; 43 is the Modbus function that carries the device
    // identification read.
    EXPECT_EQ(sent.join(' '), "1 2 3 4 43");
    // The frame of each read the scanner has carries its own function code and no data.
    for (ScanFunction f :
         {ScanFunction::ReadCoils, ScanFunction::ReadDiscreteInputs, ScanFunction::ReadHoldingRegisters,
          ScanFunction::ReadInputRegisters, ScanFunction::ReadDeviceId}) {
        const QByteArray frame = modbusRequestFrame(1, modbusAskOf(ScanRead{f, 1, 2, 3}));
        // The Modbus TCP header takes 7 bytes, so the function code is at index 7. A table read
        // adds two bytes of address and two of quantity: 7 + 1 + 2 + 2 = 12, the most allowed
        // here.
        EXPECT_EQ(quint8(frame[7]), int(f));
        EXPECT_LE(frame.size(), 12);
    }
}

TEST(SlaveScanner, KeepsToTheRateBound)
{
    ScanMap map;
    // Two short ranges with holes around them make the scan narrow its reads, which gives enough
    // requests to measure the gaps between them.
    map.units[1].tables = {{2, {{0, 3}, {10, 12}}}};
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> times;
    const HostileSlave::Script answer = scanMapScript(map);
    HostileSlave slave([&](const Exchange& e) {
        times.push_back(clock.elapsed());
        answer(e);
    });
    ScanSettings settings = settingsOf(slave.port(), {kHolding}, 0, 15);
    settings.rate = 40; // 25 ms apart
    settings.identification = false;
    SlaveScanner scanner(settings);
    ASSERT_EQ(runScan(scanner), ScanEnd::Done);
    ASSERT_GT(times.size(), 8U);
    // Times are taken as each request reaches the slave. At 40 a second they lie 1000 / 40 = 25 ms
    // apart; one millisecond is allowed for whole-millisecond clock readings.
    for (std::size_t k = 1; k < times.size(); ++k)
        EXPECT_GE(times[k] - times[k - 1], 24) << k;
}

TEST(SlaveScanner, ASlaveThatCannotBeReachedEndsTheScanAtOnce)
{
    // With all 65536 addresses to read, a scanner that went on without a connection would wait out
    // hundreds of timeouts and miss the bound of two seconds.
    SlaveScanner scanner(settingsOf(freeLocalPort(), {kHolding}, 0, 65535));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runScan(scanner), ScanEnd::Unreachable);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(scanner.lastError().kind, SimError::Kind::ConnectionFailed);
    EXPECT_EQ(scanner.result().requests, 0);
}

// A read cut by a dropped connection, or answered with nonsense, counts as unanswered and the
// scan goes on: a unit that answers so is not there; one that stops answering after its probe
// ends the scan after 32 reads in a row with no answer.
TEST(SlaveScanner, DropsAndNonsenseMoveTheScanOnOrEndIt)
{
    ScanMap map;
    map.units[1].tables = {{2, {{0, 99}}}};
    const HostileSlave::Script answer = scanMapScript(map);
    // True for a holding register read whose span holds the address; the end is exclusive, so a
    // read of 0 with quantity 50 does not take in 50.
    const auto takesIn = [](const Exchange& e, int address) {
        return e.function == 3 && e.address <= address && address < e.address + e.quantity;
    };
    // In the two cases at 50, each read that holds address 50 fails, so narrowing must leave that
    // address alone as a hole and still find its neighbours. The last case answers only a read of
    // the one address 0: the probe succeeds, and the reads after it are dropped until the scan
    // gives up.
    struct Case {
        const char* name;
        HostileSlave::Script script;
        ScanEnd end;
        const char* holes;
    } cases[] = {
        {"drop at 50", [&](const Exchange& e) { takesIn(e, 50) ? e.socket->abort() : answer(e); }, ScanEnd::Done,
         "1 holding register 50-50 none\n1 holding register 100-199 exception 2"},
        {"nonsense at 50",
         [&](const Exchange& e) { takesIn(e, 50) ? e.reply(e.frameOf(QByteArray::fromHex("0302"))) : answer(e); },
         ScanEnd::Done, "1 holding register 50-50 none\n1 holding register 100-199 exception 2"},
        {"drop always", [](const Exchange& e) { e.socket->abort(); }, ScanEnd::Done, ""},
        {"nonsense always", [](const Exchange& e) { e.reply("\x01\x02\x03\x04\x05\x06\x07\x08\x09"); }, ScanEnd::Done,
         ""},
        {"drop after the probe",
         [&](const Exchange& e) { e.quantity > 1 || e.address > 0 ? e.socket->abort() : answer(e); },
         ScanEnd::ConnectionLost, "1 holding register 1-31 none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileSlave slave(c.script);
        ScanSettings settings = settingsOf(slave.port(), {kHolding}, 0, 199);
        // Keeps the identification read out, so that the scripts meet register reads only.
        settings.identification = false;
        SlaveScanner scanner(settings);
        EXPECT_EQ(runScan(scanner), c.end);
        EXPECT_EQ(holesOf(scanner.result()), c.holes);
        // With no unit found there is no table to scan, so the span must not be listed as a hole
        // either.
        if (*c.holes == '\0') {
            EXPECT_EQ(slave.frames(), 1); // the unit's probe
            EXPECT_TRUE(scanner.result().ranges.empty());
        }
    }
}

TEST(SlaveScanner, ASlaveThatDropsEveryConnectionEndsTheScan)
{
    HostileSlave slave;
    // The connection is accepted first and dropped then, so the scan ends as ConnectionLost and
    // not as Unreachable.
    slave.onAccept([](QTcpSocket* socket) { socket->abort(); });
    SlaveScanner scanner(settingsOf(slave.port(), {kHolding}, 0, 65535));
    EXPECT_EQ(runScan(scanner), ScanEnd::ConnectionLost);
    // Reconnecting has to stop after a few tries, not go on for each read of the span.
    EXPECT_LE(slave.connections(), 4);
}

// A slave that floods the connection with frames nobody asked for: each flood breaks the
// connection, the read counts as unanswered, and nothing is sent faster than the bound.
TEST(SlaveScanner, AFloodingSlaveChangesNeitherThePaceNorTheResult)
{
    ScanMap map;
    map.units[1].tables = {{2, {{0, 20}}}};
    const HostileSlave::Script answer = scanMapScript(map);
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> times;
    HostileSlave slave([&](const Exchange& e) {
        times.push_back(clock.elapsed());
        answer(e);
        // Every second request gets its proper answer first and the flood right behind it.
        if (e.index % 2 == 1) {
            QByteArray flood;
            // mid(7) drops the header, so each of the 200 frames repeats the function and data of
            // a real answer under numbers from 40000 to 40199. Taking one for the answer to a
            // later read would put wrong values into the result.
            for (int k = 0; k < 200; ++k)
                flood += e.frameOf(e.answer().mid(7), -1, 0, 40000 + k);
            e.reply(flood);
        }
    });
    ScanSettings settings = settingsOf(slave.port(), {kHolding}, 0, 30);
    settings.rate = 50;
    settings.identification = false;
    SlaveScanner scanner(settings);
    // How the scan ends is left open; it only has to end within the time limit.
    EXPECT_NE(runScan(scanner), ScanEnd::Running);
    // A rate of 50 means 20 ms between requests, less one for the clock. Reconnecting after a
    // flood must not shorten that gap.
    for (std::size_t k = 1; k < times.size(); ++k)
        EXPECT_GE(times[k] - times[k - 1], 19) << k;
    // Which ranges are found may vary with the broken connections, but no value in them may come
    // from a flood frame.
    for (const ScanRange& r : scanner.result().ranges)
        for (int k = 0; k < r.values.size(); ++k)
            EXPECT_EQ(r.values[k], scanMapValue(2, r.first + k));
}

TEST(SlaveScanner, StopsAtOnceWithWhatItFound)
{
    ScanMap map;
    map.units[1].tables = {{2, {{0, 10}}}};
    HostileSlave slave(scanMapScript(map));
    ScanSettings settings = settingsOf(slave.port(), {kHolding}, 0, 65535);
    // At 10 ms a request, the 500 and more reads of the full span take over five seconds, so the
    // twentieth progress falls well inside the scan.
    settings.rate = 100;
    SlaveScanner scanner(settings);
    std::vector<ScanProgress> seen;
    scanner.progressed = [&](const ScanProgress& p) {
        seen.push_back(p);
        // Stops from within the scanner's own callback. Testing for exactly 20 calls stop() once,
        // even if more progress is reported after it.
        if (seen.size() == 20)
            scanner.stop();
    };
    EXPECT_EQ(runScan(scanner), ScanEnd::Stopped);
    const int frames = slave.frames();
    // Time for about 20 more requests at this rate; the unchanged frame count shows that none was
    // sent.
    runFor(200);
    EXPECT_EQ(slave.frames(), frames);
    EXPECT_EQ(rangesOf(scanner.result()), "1 holding register 0-10");
    // Fatal, because the checks below index the eleventh progress.
    ASSERT_GE(seen.size(), 20U);
    EXPECT_GT(seen[10].leftMs, 0);
    EXPECT_GT(seen[10].total, seen[10].done);
}

} // namespace
} // namespace marvex::test
