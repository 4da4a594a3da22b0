// What a scan's result becomes: the CSV file, the holes, the request rows and the signals of
// its ranges.
#include "TestSupport.h"
#include "core/scan/ScanForms.h"
#include "core/access/RequestRules.h"
#include "core/signals/SignalFields.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Ranges and holes of unit 1 adjoin, so they can be checked as one sequence: registers 0 to 99
// missing and 100 to 101 read, coils 0 to 2 read and the rest missing. A range needs last - first
// + 1 values, and a coil's value is 0 or 1.
ScanResult sample(const QString& host = QStringLiteral("10.0.0.7"), int port = 502)
{
    ScanResult r;
    r.host = host;
    r.port = port;
    r.ranges = {{1, ModbusTable::HoldingRegister, 100, 101, {7, 65535}},
                {1, ModbusTable::Coil, 0, 2, {1, 0, 1}},
                {2, ModbusTable::HoldingRegister, 5, 5, {42}}};
    r.holes = {{1, ModbusTable::HoldingRegister, 0, 99, ScanAnswer::exceptionOf(2)},
               {1, ModbusTable::Coil, 3, 65535, ScanAnswer::none()}};
    return r;
}

TEST(ScanForms, TheCsvFileHasAHeaderAndALineForEachRangeAndHoleInOrder)
{
    // Holes are sorted in among the ranges by unit, table and address. They have a count, 65535 -
    // 3 + 1 = 65533 for the coils, but an empty last field, so the comma before it stays.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Slave,Unit,Table,First,Last,Count,Answer,Values\r\n"
                                "10.0.0.7:502,1,holding register,0,99,100,exception 2,\r\n"
                                "10.0.0.7:502,1,holding register,100,101,2,data,7 65535\r\n"
                                "10.0.0.7:502,1,coil,0,2,3,data,1 0 1\r\n"
                                "10.0.0.7:502,1,coil,3,65535,65533,none,\r\n"
                                "10.0.0.7:502,2,holding register,5,5,1,data,42\r\n";
    EXPECT_EQ(scanCsv(sample()), expected);

    TempWorkspace ws;
    const QString path = ws.path() + "/scan.csv";
    ASSERT_TRUE(writeScanCsv(path, sample(), english()));
    // Compared byte for byte, so the line ends must reach the disk as they are, without a second
    // carriage return.
    EXPECT_EQ(readFile(path), expected);
    // The folder doesn't exist, so the file can't be opened, and the error has to name it.
    const Result<> refused = writeScanCsv(ws.path() + "/missing/scan.csv", sample(), english());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("scan.csv")) << refused.error().toStdString();

    // A port other than 502, so that a hole which ignored the scan's port would show.
    const std::vector<SlaveHole> holes = slaveHolesOf(sample(QStringLiteral("10.0.0.7"), 1502));
    ASSERT_EQ(holes.size(), 2U);
    EXPECT_EQ(holes[1], (SlaveHole{"10.0.0.7", 1502, 1, ModbusTable::Coil, 3, 65535, ScanAnswer::none()}));
}

QString rowText(const RequestTable& t, int row)
{
    QStringList fields;
    for (RequestField f : {R_IP, R_Port, R_Slave_ID, R_Type, R_Address_Mod, R_NPoint, R_Address_Profi, R_Mnemonic})
        fields << t.text(row, f);
    return fields.join(' ');
}

// New rows go behind those already in the list, and their data goes behind the bytes already used.
// The sample's three ranges give a row each and the 200 registers two, five in all.
TEST(ScanForms, RangesBecomeRowsThatPassTheRowChecks)
{
    AccessParameters params;
    params.hardware = Hardware::WithDipSwitch;
    params.NByte_IN = 512;
    RequestTable read(SdoList::Read);
    read.clear();
    // Two registers take bytes 0 to 3, so the first new row begins at 4. The texts are given by
    // position and must follow the order of the fields.
    const RequestRow existing = [] {
        RequestRow r;
        r.text = {"Y", "10.0.0.9", "502", "1", "Holding Register", "0", "2", "1000", "", "0", "0", "0", "Y", "old"};
        return r;
    }();
    read.row(1) = existing;

    ScanResult result = sample();
    result.ranges.push_back({1, ModbusTable::InputRegister, 0, 199, QList<quint16>(200, 0)});
    Expected<ScanRows, QString> rows = readListWithScanRanges(read, result, params, english());
    ASSERT_TRUE(rows) << rows.error().toStdString();
    EXPECT_EQ(rows->added, 5);
    EXPECT_EQ(rows->leftOut, "");
    EXPECT_EQ(rows->table.row(1), existing);
    EXPECT_EQ(rowText(rows->table, 2), "10.0.0.7 502 1 Holding Register 100 2 4 HR100");
    // Two registers from 4 end at 8. The three coils take one whole byte, which puts the next row
    // at 9.
    EXPECT_EQ(rowText(rows->table, 3), "10.0.0.7 502 1 Coil Status 0 3 8 C0");
    // The name carries the unit only when it isn't 1, and the odd position is accepted.
    EXPECT_EQ(rowText(rows->table, 4), "10.0.0.7 502 2 Holding Register 5 1 9 U2_HR5");
    // A range longer than a row carries is split.
    EXPECT_EQ(rowText(rows->table, 5), "10.0.0.7 502 1 Input Register 0 125 11 IR0");
    // The first part holds 125 registers, 250 bytes from 11, so the second begins at 261 with the
    // remaining 75.
    EXPECT_EQ(rowText(rows->table, 6), "10.0.0.7 502 1 Input Register 125 75 261 IR125");
    EXPECT_TRUE(checkRequestTable(rows->table, params).empty());

    // An area too small for them: the rows that fit, and what was left out.
    params.NByte_IN = 100;
    rows = readListWithScanRanges(read, result, params, english());
    ASSERT_TRUE(rows);
    // The first three rows end at byte 11 of 100. The two parts of the long range need 250 and 150
    // bytes, so both are left out.
    EXPECT_EQ(rows->added, 3);
    EXPECT_EQ(rows->table.listLength(), 4);
    EXPECT_TRUE(rows->leftOut.startsWith("2 of the 5 rows")) << rows->leftOut.toStdString();
    EXPECT_TRUE(checkRequestTable(rows->table, params).empty());

    // A row holds an IPv4 address, so a host name is refused as a whole rather than entered as
    // text.
    const auto notIpv4 = readListWithScanRanges(read, sample(QStringLiteral("plc.local")), params, english());
    ASSERT_FALSE(notIpv4);
    EXPECT_TRUE(notIpv4.error().contains("plc.local"));
}

// A signal is known by its address and not by its name. Register 101 is skipped because it has
// one, and register 100 still gets its own although its usual name is taken, which makes it
// HR100_2.
TEST(ScanForms, RangesBecomeSignalsOfTheAddressesNotNamedYet)
{
    Signal named; // HR101 of this slave already has a signal
    named.name = QStringLiteral("HR100");
    named.slave = Ipv4Address::of({10, 0, 0, 7});
    named.address = 101;
    const Expected<SignalList, QString> out = signalsWithScanRanges({named}, sample(), english());
    ASSERT_TRUE(out) << out.error().toStdString();
    QStringList texts;
    for (const Signal& s : *out)
        texts << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(s.name, signalSlaveText(s))
                     .arg(s.unit)
                     .arg(s.address)
                     .arg(signalTypeName(s.type));
    // Existing signals stay in front, and each register or coil of a range gives one signal,
    // UINT16 or BOOL.
    EXPECT_EQ(texts.join(", "), "HR100 10.0.0.7 1 101 UINT16, HR100_2 10.0.0.7 1 100 UINT16, C0 10.0.0.7 1 0 BOOL, "
                                "C1 10.0.0.7 1 1 BOOL, C2 10.0.0.7 1 2 BOOL, U2_HR5 10.0.0.7 2 5 UINT16");
    EXPECT_EQ((*out)[2].table, ModbusTable::Coil);

    const auto other = signalsWithScanRanges({}, sample(QStringLiteral("10.0.0.7"), 1502), english());
    ASSERT_TRUE(other);
    // The port is part of the slave's text only when it isn't 502, as the texts above show.
    EXPECT_EQ(signalSlaveText(other->front()), "10.0.0.7:1502");
    EXPECT_FALSE(signalsWithScanRanges({}, sample(QStringLiteral("plc.local")), english()));
}

} // namespace
} // namespace marvex::test
