// What the simulator reads from a device image (both layouts), the data mapping between
// Modbus values and the PROFIBUS areas, and the address substitutions.
#include "ImageTestSupport.h"
#include "core/access/SdoFile.h"
#include "core/access/AreaPlace.h"
#include "core/simulate/SimulationSetup.h"
#include "core/simulate/SlaveSubstitution.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// ---- the mapping ----

struct MappingCase {
    // GoogleTest appends this to the test's name, so it has to be unique among the cases and made
    // of letters, digits or underscores.
    const char* name;
    // Filled positionally in the cases below: first byte in the area, start bit, number of points,
    // whether the points are bits, whether the two bytes of a register are swapped.
    AreaPlace place;
    // One entry for each point: a whole register, or 0 or 1 for a bit.
    QList<quint16> values;
    const char* before; // the area before, hex
    const char* after;  // the area after the values are put
};

// Needs no state of its own, since the area under test is built anew in each case. The plain TEST
// further down can use the same suite name because the parameterised suite is registered with its
// prefix, as Cases/Mapping.
class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, PutsTheValuesOnTheirBytesAndBitsAndTakesThemBack)
{
    const MappingCase& c = GetParam();
    QByteArray area = hexBytes(c.before);
    // put changes the area in place and must neither resize it nor touch bits outside the request,
    // which is why the whole area is compared afterwards and not just the bytes written.
    c.place.put(area, c.values);
    EXPECT_EQ(area.toHex(' '), hexBytes(c.after).toHex(' '));
    // What a write request takes from the area is what a read request put there (within the area).
    if (c.place.position + c.place.byteSpan() <= area.size()) {
        // The cut cases cannot come back whole and are left out here: two registers from byte 3
        // end at 3 + 4 = 7, past an area of 4 bytes, so the second value and half of the first
        // have no place to be read from.
        EXPECT_EQ(c.place.take(area), c.values);
    }
}

// Bits fill upwards from the start bit. In BitsFromBit3IntoTheNextByte five ones set bits 3 to 7,
// so 05 becomes FD, and the remaining 0 and 1 go to bits 0 and 1 of the next byte, so 81 becomes
// 82. A 0 clears its bit: FF with bits 3 and 4 cleared is E7. At the end of the area, points
// without a byte are dropped: from bit 6 of the last byte two of four ones fit, giving C0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mapping,
    ::testing::Values(
        MappingCase{"RegistersHighByteFirst",
                    {1, 0, 2, false, false},
                    {0x1234, 0xABCD},
                    "00 00 00 00 00 00",
                    "00 12 34 AB CD 00"},
        MappingCase{
            "RegistersSwapped", {1, 0, 2, false, true}, {0x1234, 0xABCD}, "00 00 00 00 00 00", "00 34 12 CD AB 00"},
        MappingCase{"BitsFromBit0", {2, 0, 3, true, false}, {1, 0, 1}, "00 00 FF 00", "00 00 FD 00"},
        // Bits 3..7 of byte 1, then bits 0 and 1 of byte 2; the bits around stay as they were.
        MappingCase{
            "BitsFromBit3IntoTheNextByte", {1, 3, 7, true, false}, {1, 1, 1, 1, 1, 0, 1}, "00 05 81 00", "00 FD 82 00"},
        MappingCase{"BitsClearedWhereTheValueIs0", {0, 3, 2, true, false}, {0, 0}, "FF", "E7"},
        MappingCase{"RegisterCutAtTheAreaEnd", {3, 0, 2, false, false}, {0x1234, 0x5678}, "00 00 00 00", "00 00 00 12"},
        MappingCase{"BitsCutAtTheAreaEnd", {1, 6, 4, true, false}, {1, 1, 1, 1}, "00 00", "00 C0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mapping, TellsWhichBitsOfEachByteARequestUses)
{
    // The start bit counts towards the span: 3 + 7 = 10 bits need 2 bytes, although 7 bits alone
    // would fit into one.
    const AreaPlace bits{1, 3, 7, true, false};
    EXPECT_EQ(bits.byteSpan(), 2);
    // The argument is a byte of the area, not an offset into the request, so byte 0 lies before
    // this request and byte 3 after it.
    EXPECT_EQ(bits.bitsUsedIn(0), 0x00);
    EXPECT_EQ(bits.bitsUsedIn(1), 0xF8);
    EXPECT_EQ(bits.bitsUsedIn(2), 0x03);
    EXPECT_EQ(bits.bitsUsedIn(3), 0x00);
    // Three registers from byte 4 take bytes 4 to 9 in full. Byte 9 is the last one inside and
    // byte 10 the first outside.
    const AreaPlace registers{4, 0, 3, false, true};
    EXPECT_EQ(registers.byteSpan(), 6);
    EXPECT_EQ(registers.bitsUsedIn(9), 0xFF);
    EXPECT_EQ(registers.bitsUsedIn(10), 0x00);
}

// ---- the requests read from the image ----

Row bitReadRow()
{
    // Port, unit, poll time, start bit and error limit differ from what the older layout yields
    // (502, 1, 0, 0 and 0), so the same row shows in one test that these fields are read and in
    // the other that they are not there.
    return readRow()
        .set("IP1", "10")
        .set("IP2", "9")
        .set("IP3", "8")
        .set("IP4", "7")
        .set("Port", "1502")
        .set("Slave_ID", "7")
        .set("Type", "Coil Status")
        .set("Address_Mod", "40")
        .set("NPoint", "12")
        .set("PollTime", "250")
        .set("MaxError", "3")
        .set("Address_Profi", "5")
        .set("Bit", "3")
        .set("Swap", "N");
}

Row registerWriteRow()
{
    // Poll time 0 together with OnChange makes this a write that depends on changed data alone.
    // Type is left as writeRow gives it; with two points the tests expect function 16 for it.
    return writeRow()
        .set("Address_Mod", "100")
        .set("NPoint", "2")
        .set("PollTime", "0")
        .set("OnChange", "Y")
        .set("Address_Profi", "8")
        .set("Swap", "Y");
}

SimSetup setupOf(const ImageConfiguration& config)
{
    // The checks here are EXPECT and not ASSERT because ASSERT needs a function returning void.
    // After a failed build the caller gets an empty setup, so a test must assert the number of
    // requests before it indexes them.
    const Expected<DeviceImage, Error> built = config.build();
    EXPECT_TRUE(built) << built.error().text.toStdString();
    return built ? readSimSetup(*built) : SimSetup{};
}

TEST(SimSetup, CurrentLayoutGivesEveryFieldOfTheRecordsAndTheGeneralBlock)
{
    ImageConfiguration config;
    config.putParGen(
        parGenXml({{"TCP_TimeOut", "700"}, {"TCP_CyclicT", "30"}, {"Profi_NB_IN", "20"}, {"Profi_NB_OUT", "12"}}));
    // Row 2 of the read list is disabled: it is not in the image, and the next keeps row 3.
    config.putSdo(sdoXml({bitReadRow(), readRow().set("Enable", "N"), readRow().set("Type", "Input Register")},
                         {registerWriteRow()}));
    const SimSetup s = setupOf(config);
    EXPECT_EQ(s.layout, DeviceImage::Layout::Current);
    EXPECT_EQ(s.answerTimeoutMs, 700);
    EXPECT_EQ(s.cyclicDelayMs, 30);
    EXPECT_EQ(s.inputBytes, 20);
    EXPECT_EQ(s.outputBytes, 12);
    // Two enabled read rows and one write row, with the read list first. The assertion also guards
    // the indexing below.
    ASSERT_EQ(s.requests.size(), 3u);

    const SimRequest& bits = s.requests[0];
    EXPECT_EQ(bits.list, SdoList::Read);
    EXPECT_EQ(bits.row, 1);
    EXPECT_EQ(slaveAddressText(bits.slaveIp), QStringLiteral("10.9.8.7"));
    EXPECT_EQ(bits.port, 1502);
    EXPECT_EQ(bits.unitId, 7);
    EXPECT_EQ(bits.function, 1);
    EXPECT_EQ(bits.address, 40);
    EXPECT_EQ(bits.points, 12);
    EXPECT_EQ(bits.pollMs, 250);
    EXPECT_EQ(bits.position, 5);
    EXPECT_EQ(bits.startBit, 3);
    // 12 coils from bit 3 reach bit 14, so they occupy 2 bytes.
    EXPECT_EQ(bits.dataBytes, 2);
    EXPECT_EQ(bits.maxErrors, 3);
    EXPECT_FALSE(bits.swap);
    EXPECT_FALSE(bits.writes());

    // The row number is the position in the configured list, which is what messages quote; it is
    // not the index in requests, which is 1 here.
    EXPECT_EQ(s.requests[1].row, 3);
    EXPECT_EQ(s.requests[1].function, 4);

    const SimRequest& write = s.requests[2];
    EXPECT_EQ(write.list, SdoList::Write);
    EXPECT_EQ(write.row, 1);
    EXPECT_EQ(write.function, 16);
    EXPECT_EQ(write.address, 100);
    EXPECT_EQ(write.pollMs, 0);
    EXPECT_EQ(write.position, 8);
    EXPECT_TRUE(write.onChange);
    EXPECT_TRUE(write.swap);
    EXPECT_TRUE(write.writes());
}

TEST(SimSetup, OfAConfigurationCarriesEachRowsMnemonicAndIsRefusedAsTheBuild)
{
    ImageConfiguration config;
    config.putParGen(parGenXml());
    config.putSdo(
        sdoXml({readRow().set("Mnemonic", "boiler"), readRow().set("Enable", "N"), readRow().set("Mnemonic", "pumps")},
               {registerWriteRow().set("Mnemonic", "set points")}));
    const Expected<SimSetup, Error> setup = simSetupOf(config.ws.ctx->configuration, config.ws.ctx->messages);
    ASSERT_TRUE(setup) << setup.error().text.toStdString();
    // The setup is what the image holds, read back; the Mnemonic comes with its row.
    EXPECT_EQ(setup->requests.size(), setupOf(config).requests.size());
    std::vector<std::pair<int, QString>> rows;
    for (const SimRequest& q : setup->requests)
        rows.emplace_back(q.row, q.mnemonic);
    // Numbering starts again at 1 in the write list, so a row number identifies a request only
    // together with its list.
    EXPECT_EQ(rows, (std::vector<std::pair<int, QString>>{{1, "boiler"}, {3, "pumps"}, {1, "set points"}}));

    // A poll time that is no number makes the build fail. The same error text must come out of
    // both ways, so that the user is told the same thing whichever one is taken.
    config.putSdo(sdoXml({readRow().set("PollTime", "fast")}, {}));
    const Expected<SimSetup, Error> refused = simSetupOf(config.ws.ctx->configuration, config.ws.ctx->messages);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, config.build().error().text);
}

// The slaves a substitution can name: each once, as "A.B.C.D:PORT", in the order of first use;
// the same address at another port is another slave.
TEST(SimSetup, NamesEachSlaveOfItsRequestsOnce)
{
    SimSetup setup;
    // The address holds its first octet in the highest byte: 0x0A010203 is 10.1.2.3. The third
    // entry repeats the first and must vanish, while the fourth differs from it in the port alone
    // and must stay.
    for (const auto& [ip, port] :
         {std::pair{0x0A010203u, 502}, {0x0A010204u, 502}, {0x0A010203u, 502}, {0x0A010203u, 1502}})
        setup.requests.push_back(SimRequest{.list = SdoList::Read, .slaveIp = ip, .port = port});
    EXPECT_EQ(slavesOf(setup), (QStringList{"10.1.2.3:502", "10.1.2.4:502", "10.1.2.3:1502"}));
    EXPECT_TRUE(slavesOf(SimSetup{}).isEmpty());
}

TEST(SimSetup, OlderLayoutRunsWithPort502Unit1NoPollTimeAndStartBit0)
{
    // In this layout write-on-change is one setting for the whole device, so both of its values
    // are tried; the OnChange of the write row is Y in both rounds and must have no effect.
    for (const char* writeOnData : {"0", "1"}) {
        SCOPED_TRACE(writeOnData);
        ImageConfiguration config;
        config.putParGen(parGenXml({{"Device_Type", "0"},
                                    {"TCP_TimeOut", "300"},
                                    {"TCP_CyclicT", "15"},
                                    {"TCP_Write_on_Data", writeOnData},
                                    {"Profi_NB_IN", "32"}}));
        config.putSdo(sdoXml({bitReadRow(), readRow().set("Type", "Input Status")},
                             {registerWriteRow(), writeRow().set("Type", "Coil Status").set("NPoint", "1")}));
        const SimSetup s = setupOf(config);
        EXPECT_EQ(s.layout, DeviceImage::Layout::Older);
        EXPECT_EQ(s.answerTimeoutMs, 300);
        EXPECT_EQ(s.cyclicDelayMs, 15);
        EXPECT_EQ(s.inputBytes, 32);
        ASSERT_EQ(s.requests.size(), 4u);
        const SimRequest& bits = s.requests[0];
        EXPECT_EQ(slaveAddressText(bits.slaveIp), QStringLiteral("10.9.8.7"));
        // The row says port 1502, unit 7, poll time 250, start bit 3 and Max Error 3. The values
        // expected here are the fixed ones that stand in for them.
        EXPECT_EQ(bits.port, 502);
        EXPECT_EQ(bits.unitId, 1);
        EXPECT_EQ(bits.function, 1);
        EXPECT_EQ(bits.address, 40);
        EXPECT_EQ(bits.points, 12);
        EXPECT_EQ(bits.pollMs, 0);
        EXPECT_EQ(bits.position, 5);
        EXPECT_EQ(bits.startBit, 0);
        EXPECT_EQ(bits.maxErrors, 0);
        EXPECT_EQ(s.requests[1].function, 2);
        EXPECT_EQ(s.requests[2].list, SdoList::Write);
        EXPECT_EQ(s.requests[2].function, 16);
        EXPECT_FALSE(s.requests[2].swap);
        // Wrapping the literal in std::string makes this a comparison of text; two const char*
        // would be compared as pointers.
        EXPECT_EQ(s.requests[2].onChange, writeOnData == std::string("1"));
        // A single coil is written with function 5, whereas the two registers above need function
        // 16.
        EXPECT_EQ(s.requests[3].function, 5);
        EXPECT_EQ(s.requests[3].row, 2);
    }
}

TEST(SimSetup, OlderLayoutWithoutParameterBlockTakesTheListsFromTheRowsAndTheDefaults)
{
    ImageConfiguration config; // no ParGen.xml: the older layout without its parameter block
    config.putSdo(sdoXml({readRow()}, {registerWriteRow()}));
    const SimSetup s = setupOf(config);
    EXPECT_EQ(s.layout, DeviceImage::Layout::Older);
    // With no parameter block to read, the timeout, the cyclic delay and the area size are the
    // simulator's defaults.
    EXPECT_EQ(s.answerTimeoutMs, 1000);
    EXPECT_EQ(s.cyclicDelayMs, 100);
    EXPECT_EQ(s.inputBytes, 244);
    ASSERT_EQ(s.requests.size(), 2u);
    EXPECT_EQ(s.requests[0].function, 3);
    EXPECT_EQ(s.requests[1].list, SdoList::Write);
    EXPECT_EQ(s.requests[1].function, 16);
    EXPECT_FALSE(s.requests[1].onChange);
}

// ---- address substitution ----

TEST(Substitution, ReadsSlaveAndTarget)
{
    const Result<SlaveSubstitution> plain =
        parseSlaveSubstitution(QStringLiteral("10.1.2.3=127.0.0.1:15020"), english());
    ASSERT_TRUE(plain);
    EXPECT_EQ(slaveAddressText(plain->slaveIp), QStringLiteral("10.1.2.3"));
    // A slave named without a port means the standard Modbus port 502.
    EXPECT_EQ(plain->slavePort, 502);
    EXPECT_EQ(plain->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(plain->port, 15020);

    const Result<SlaveSubstitution> withPort =
        parseSlaveSubstitution(QStringLiteral("10.1.2.3:1502=localhost:1"), english());
    ASSERT_TRUE(withPort);
    EXPECT_EQ(withPort->slavePort, 1502);
    EXPECT_EQ(withPort->host, QStringLiteral("localhost"));

    // Requests go to the substitution of their own slave and port, others where they are.
    const std::vector<SlaveSubstitution> table{*withPort};
    EXPECT_EQ(targetOf(withPort->slaveIp, 1502, table), (SlaveTarget{QStringLiteral("localhost"), 1}));
    // Same address but another port: the entry does not match, and the request goes to the slave's
    // own address.
    EXPECT_EQ(targetOf(withPort->slaveIp, 502, table), (SlaveTarget{QStringLiteral("10.1.2.3"), 502}));
}

TEST(Substitution, RefusesWhatIsNotOfTheFormWithTheTextNamed)
{
    // Each text breaks one part of the form: no target, no target port, an octet above 255, three
    // octets, target port 0 or above 65535, an empty or zero slave port, no slave, no host, a
    // space in the host, a slave given by name, and a second equals sign.
    for (const char* text :
         {"10.1.2.3", "10.1.2.3=127.0.0.1", "10.1.2.300=h:1", "10.1.2=h:1", "10.1.2.3=h:0", "10.1.2.3=h:65536",
          "10.1.2.3:=h:1", "10.1.2.3:0=h:1", "=h:1", "10.1.2.3=:1", "10.1.2.3=a b:1", "host=h:1", "10.1.2.3=h:1=x:2"}) {
        const Result<SlaveSubstitution> r = parseSlaveSubstitution(QString::fromLatin1(text), english());
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), english().msg(Msg::SimSubstitutionForm).arg(QString::fromLatin1(text)));
    }
}

} // namespace
} // namespace marvex::test
