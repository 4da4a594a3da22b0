// A configuration read once: the typed requests of its lists, and the order and texts in which
// check prints its faults and build refuses.
#include "AccessTestSupport.h"
#include "TestSupport.h"
#include "core/access/Configuration.h"
#include "core/shell/ActiveConfiguration.h"

#include <QDir>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

struct ConfigurationTest : SdoCheckTest {
    ConfigurationRead readAll() const { return readConfiguration(cfg(), ws.ctx->messages); }
    QStringList faultTexts() const
    {
        QStringList texts;
        // The loop's reference to the member keeps the temporary result alive until the loop ends.
        // That would not hold in general if faults became a function returning a reference.
        for (const ConfigurationFault& f : readAll().faults)
            texts << f.text;
        return texts;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the helper must return
    // void for the macro to compile.
    void save(const RequestTable& read, const RequestTable& write) const
    {
        ASSERT_TRUE(saveRequestTables(cfg().sdoPath(), read, write));
    }
    QString sdoShown() const { return QDir::toNativeSeparators(cfg().sdoPath()); }
};

TEST_F(ConfigurationTest, RequestsAreTypedAsTheGatewayOfTheHardwareTakesThem)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    // These texts try the tolerant side of the reader: the type has a leading blank and mixed
    // case, and "$20" is hexadecimal, read as 32.
    setRow(read, 1,
           {{R_IP, "10.1.2.3"},
            {R_Port, "1502"},
            {R_Slave_ID, "9"},
            {R_Type, " coil STATUS"},
            {R_NPoint, "13"},
            {R_Address_Mod, "$20"},
            {R_Bit, "3"},
            {R_PollTime, "250"},
            {R_MaxError, "4"},
            {R_Swap, "Y"},
            {R_Mnemonic, "pumps"}});
    setValidRow(read, 2);
    setRow(read, 2, {{R_Enable, "N"}, {R_Port, "x"}}); // disabled: not read on the DIP-switch hardware
    setValidRow(read, 3);
    // Two registers take 4 bytes, so from position 10 the last byte is 13. The start bit of 5 is
    // there to be ignored.
    setRow(read, 3, {{R_Bit, "5"}, {R_NPoint, "2"}, {R_Address_Profi, "10"}}); // a register row
    setValidRow(write, 1);
    // One register to write gives function 6, write single register. OnChange is accepted as a
    // small "y".
    setRow(write, 1, {{R_NPoint, "1"}, {R_OnChange, "y"}, {R_Swap, "N"}});
    save(read, write);

    // Device_Type 1 selects the hardware with DIP switch, 0 the one with jumper.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}});
    ConfigurationRead current = readAll();
    ASSERT_TRUE(current.configuration) << current.faults.front().text.toStdString();
    const Configuration& c = *current.configuration;
    // Row 2 is dropped without a fault despite its port "x". The others keep their row numbers in
    // the list, so the second request is row 3.
    ASSERT_EQ(c.read.size(), 2u);
    const ModbusRequest& coils = c.read[0];
    EXPECT_EQ(coils.row, 1);
    EXPECT_EQ(coils.slave.number(), 0x0A010203u);
    EXPECT_EQ(coils.port, 1502);
    EXPECT_EQ(coils.unit, 9);
    EXPECT_EQ(coils.type, RequestType::CoilStatus);
    EXPECT_EQ(coils.function, 1);
    EXPECT_EQ(coils.address, 32);
    EXPECT_EQ(coils.points, 13);
    EXPECT_EQ(coils.startBit, 3);
    EXPECT_EQ(coils.pollTimeMs, 250);
    EXPECT_EQ(coils.maxErrors, 4);
    EXPECT_TRUE(coils.swap);
    EXPECT_EQ(coils.mnemonic, QStringLiteral("pumps"));
    // 13 bits from start bit 3 end at bit 15, so they fill bytes 0 and 1.
    EXPECT_EQ(coils.dataBytes(), 2);
    EXPECT_EQ(coils.lastByte(), 1);
    // A register row does not use its start bit.
    EXPECT_EQ(c.read[1].row, 3);
    EXPECT_EQ(c.read[1].startBit, 0);
    EXPECT_EQ(c.read[1].lastByte(), 13);
    ASSERT_EQ(c.write.size(), 1u);
    EXPECT_EQ(c.write[0].function, 6);
    EXPECT_TRUE(c.write[0].onChange);
    EXPECT_FALSE(c.write[0].swap);

    // The hardware with jumper takes every row, reads none of the hidden fields, and gives the
    // values its gateway uses: the one port of ParGen.xml, unit 1, no poll time, no swap.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "0"}});
    // The lists on disk are unchanged. This read may report faults of ParGen.xml, which has only
    // Device_Type set here, so the test goes on with the table that was read instead of a finished
    // configuration.
    const ConfigurationRead older = readAll();
    std::vector<ModbusRequest> requests;
    for (const ConfigurationFault& f : older.faults)
        EXPECT_EQ(f.file, ConfigurationFault::File::ParGen) << f.text.toStdString(); // its required elements
    // Default parameters behave as the hardware with jumper, with port 502.
    const RequestListRead list = readRequestList(older.readTable, AccessParameters{});
    ASSERT_TRUE(list.failures.empty());
    // Disabled row 2 is kept and marked as such, and its port "x" causes no failure because that
    // column is not read.
    ASSERT_EQ(list.requests.size(), 3u);
    EXPECT_FALSE(list.requests[1].enabled);
    // Row 1 itself says port 1502, unit 9, poll time 250, start bit 3 and swap "Y"; none of these
    // may come through.
    EXPECT_EQ(list.requests[0].port, 502);
    EXPECT_EQ(list.requests[0].unit, 1);
    EXPECT_EQ(list.requests[0].pollTimeMs, 0);
    EXPECT_EQ(list.requests[0].startBit, 0);
    EXPECT_FALSE(list.requests[0].swap);
}

TEST_F(ConfigurationTest, TheOlderHardwareChecksEveryRowItsImageHolds)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    setValidRow(read, 1);
    // The row is disabled, but 300 is no valid part of an address, and this hardware's image would
    // hold it.
    setRow(read, 1, {{R_Enable, "N"}, {R_IP, "10.0.300.1"}});
    setValidRow(write, 1);
    setRow(write, 1, {{R_Enable, ""}, {R_Type, ""}}); // a blank Type of a disabled row: holding register
    save(read, write);
    // Exactly one fault is expected, so the blank Enable and Type of the write row must pass.
    EXPECT_EQ(faultTexts(),
              QStringList{"Error row 1!! [Modbus Read] Slave IP Address must be a valid TCP IP Address (Ex. "
                          "192.168.1.125)"});
    // The hardware with DIP switch leaves disabled rows out of its image, and unchecked.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}});
    EXPECT_TRUE(faultTexts().isEmpty()) << faultTexts().join('\n').toStdString();
}

TEST_F(ConfigurationTest, FaultsComeInCheckOrderAndTheBuildNamesTheFile)
{
    // Two faults of different kinds in one file: a number out of range and a text that is no
    // number.
    writeParGen(cfg().parGenPath(), {{"Device_Type", "1"}, {"TCP_TimeOut", "20000"}, {"TCP_Port", "x"}});
    storeInvalidLists();
    const ConfigurationRead r = readAll();
    QStringList texts;
    for (const ConfigurationFault& f : r.faults)
        texts << f.text;
    const QString parGen = QDir::toNativeSeparators(cfg().parGenPath());
    // The parameters' faults come before those of the lists. The range message names no file by
    // itself, while the one for TCP_Port already does.
    EXPECT_EQ(texts, (QStringList{
                         ws.ctx->msg(Msg::ParGenMasterTimeOutRange),
                         parGen + QStringLiteral(": the element TCP_Port is not an integer: \"x\""),
                         QStringLiteral("Error row 2!! [Modbus Read] Port must be between 0 and 65535"),
                         QStringLiteral("Error row 2!! [Modbus Read] NPoint must be between 1 and 125"),
                     }));
    // A single fault is enough to leave the configuration empty.
    EXPECT_FALSE(r.configuration);
    const Expected<Configuration, Error> built = loadConfiguration(cfg(), ws.ctx->messages);
    ASSERT_FALSE(built);
    // The build reports only the first of the faults, and puts the file's path before a text that
    // lacks it.
    EXPECT_EQ(built.error().text, parGen + QStringLiteral(": ") + ws.ctx->msg(Msg::ParGenMasterTimeOutRange));
}

} // namespace
} // namespace marvex::test
