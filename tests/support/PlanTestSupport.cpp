/*
 * Turns typed requests and signals into the files of a configuration, reads them back, and checks
 * that a plan holds up from the request lists to the signal bytes. put() has to come before
 * plan(), which works on what read() finds on disk. expectSound() then replaces the stored request
 * lists with the plan's but keeps the signals from put(), so a later read() sees the planned
 * lists. It simulates the copying of slave data into the two areas and compares the bytes at the
 * place of each signal.
 */
#include "PlanTestSupport.h"

#include "core/access/AreaPlace.h"
#include "core/access/RequestTableFile.h"
#include "core/plc/PlcVariables.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"

#include <gtest/gtest.h>

namespace marvex::test {

ModbusRequest request(SdoList list, const Ipv4Address& slave, RequestType type, int address, int points, int position,
                      bool swap)
{
    ModbusRequest r;
    r.list = list;
    r.slave = slave;
    r.type = type;
    r.address = address;
    r.points = points;
    // The function code is derived from list, type and points, so a test cannot give one that
    // disagrees with them.
    r.function = functionCodeOf(list, type, points);
    r.position = position;
    r.pollTimeMs = 1000;
    r.swap = swap;
    return r;
}

Signal signal(const QString& name, SdoList list, const Ipv4Address& slave, ModbusTable table, int address,
              const char* type)
{
    Signal s;
    s.name = name;
    s.list = list;
    s.slave = slave;
    s.table = table;
    s.address = address;
    // The result is dereferenced without a check, so type must be a name that signalTypeOf knows.
    s.type = *signalTypeOf(QString::fromLatin1(type));
    return s;
}

PlanConfiguration::PlanConfiguration(bool dipSwitch, int inBytes, int outBytes)
{
    config.putParGen(parGenXml({{"Device_Type", dipSwitch ? "1" : "0"},
                                {"Profi_NB_IN", QString::number(inBytes)},
                                {"Profi_NB_OUT", QString::number(outBytes)}}));
}

void PlanConfiguration::put(const std::vector<ModbusRequest>& read, const std::vector<ModbusRequest>& write,
                            const SignalList& signalList) const
{
    RequestTable tables[] = {RequestTable(SdoList::Read), RequestTable(SdoList::Write)};
    // A request's index in its vector gives its row, counted from 1: the second one lands in row
    // 2. The table follows from the request's own list field, not from the vector it came in.
    for (const auto* list : {&read, &write})
        for (std::size_t i = 0; i < list->size(); ++i)
            tables[int((*list)[i].list)].row(int(i) + 1) = requestRowOf((*list)[i]);
    // A failed ASSERT leaves put() but not the calling test, which goes on with the files as they
    // are.
    ASSERT_TRUE(saveRequestTables(config.ws.ctx->configuration.sdoPath(), tables[0], tables[1]));
    ASSERT_TRUE(saveSignals(config.ws.ctx->configuration.signalsPath(), signalList));
}

ConfigurationRead PlanConfiguration::read() const
{
    return readConfiguration(config.ws.ctx->configuration, english());
}

RequestPlan PlanConfiguration::plan(const PlanOptions& options) const
{
    const ConfigurationRead r = read();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a plan. The test is marked failed and gets an empty plan.
    EXPECT_TRUE(r.requestsPass.has_value()) << (r.faults.empty() ? "" : r.faults.front().text.toStdString());
    if (!r.requestsPass)
        return {};
    return planRequests(*r.requestsPass, r.readTable, r.writeTable, options, english());
}

void PlanConfiguration::expectSound(const RequestPlan& plan) const
{
    const ActiveConfiguration& cfg = config.ws.ctx->configuration;
    ASSERT_TRUE(saveRequestTables(cfg.sdoPath(), plan.read, plan.write));
    const ConfigurationRead r = read();
    for (const ConfigurationFault& f : r.faults)
        ADD_FAILURE() << "check: " << f.text.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(r.configuration.has_value());
    // What was read back from the file must equal the state the planner announced in after.
    EXPECT_EQ(r.configuration->read, plan.after.read);
    EXPECT_EQ(r.configuration->write, plan.after.write);
    const Expected<DeviceImage, Error> image = config.build();
    EXPECT_TRUE(image) << (image ? "" : image.error().text.toStdString());

    // Each register of a slave holds (address + 1) x 257 + its table, each bit address mod 3 == 0.
    auto registerAt = [](const ModbusRequest& q, int address) {
        // 257 puts the same number in both bytes: address 9 gives 2570, or 0x0A0A. Type and last
        // octet are added to that, so that mixed-up slaves or swapped bytes can show. The cast
        // keeps 16 bits: for address 255 the product 65792 becomes 256.
        return quint16((address + 1) * 257 + int(q.type) + int(q.slave.octets[3]));
    };
    // Index 0 is the read area and 1 the write area, matching int(list) below.
    QByteArray areas[] = {QByteArray(r.configuration->access.NByte_IN, '\0'),
                          QByteArray(r.configuration->access.NByte_OUT, '\0')};
    // Starts as zeros of the same sizes and serves as a map of the bits already claimed.
    QByteArray taken[] = {areas[0], areas[1]};
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        for (const ModbusRequest& q : r.configuration->requests(list)) {
            QList<quint16> values;
            for (int k = 0; k < q.points; ++k)
                values << (q.bits() ? quint16((q.address + k) % 3 == 0) : registerAt(q, q.address + k));
            const AreaPlace place{q.position, q.startBit, q.points, q.bits(), q.swap};
            // No two requests share a bit.
            QByteArray& used = taken[int(list)];
            for (int b = place.firstByte(); b < place.firstByte() + place.byteSpan(); ++b) {
                // Requests may share a byte as long as their bits differ: masks 0x0F and 0xF0
                // pass, 0x0F and 0x18 clash in 0x08. The test has to come before the marking, or a
                // request would clash with itself.
                EXPECT_EQ(std::uint8_t(used[b]) & place.bitsUsedIn(b), 0) << "row " << q.row << " byte " << b;
                used[b] = char(std::uint8_t(used[b]) | place.bitsUsedIn(b));
            }
            place.put(areas[int(list)], values);
        }
    }
    const Expected<PlcVariableList, Error> plc = plcVariables(
        cfg.name, plan.read, plan.write, r.configuration->signalList, r.configuration->access, {}, {}, english());
    ASSERT_TRUE(plc) << plc.error().text.toStdString();
    for (const Signal& s : r.configuration->signalList) {
        const SignalPlace place = placeSignal(s, *r.configuration);
        ASSERT_EQ(place.state, SignalState::Carried) << s.name.toStdString();
        // The request is needed for its type and slave, from which registerAt computes the
        // expected value.
        const ModbusRequest* q = nullptr;
        for (const ModbusRequest& c : r.configuration->requests(s.list))
            if (c.row == place.rows.front())
                q = &c;
        ASSERT_NE(q, nullptr);
        const QByteArray& area = areas[int(s.list)];
        // A bit signal at address 6 must read 1, one at address 7 must read 0.
        if (isBitTable(s.table)) {
            EXPECT_EQ((std::uint8_t(area[place.byte]) >> *place.areaBit) & 1, s.address % 3 == 0 ? 1 : 0)
                << s.name.toStdString();
        } else {
            // bytes holds the high byte of register k at 2k and the low byte at 2k + 1, wherever
            // they lie in the area; the second register is checked through bytes[2] and bytes[3].
            for (int k = 0; k < signalWidth(s); ++k) {
                const quint16 held = registerAt(*q, s.address + k);
                EXPECT_EQ(std::uint8_t(area[place.bytes[std::size_t(2 * k)]]), held >> 8) << s.name.toStdString();
                EXPECT_EQ(std::uint8_t(area[place.bytes[std::size_t(2 * k + 1)]]), held & 0xFF) << s.name.toStdString();
            }
        }
        const auto named = std::find_if(plc->variables.begin(), plc->variables.end(),
                                        [&](const PlcVariable& v) { return v.name == s.name; });
        // A signal without a variable of its name is passed over and does not fail the check.
        if (named != plc->variables.end()) {
            EXPECT_EQ(named->byte, place.byte) << s.name.toStdString();
        }
    }
}

} // namespace marvex::test
