// The plan of the request lists from the signals: merging, the limits of a request, holes,
// pinned rows, the rows without signals, the layout in the areas, and the estimate.
#include "PlanTestSupport.h"
#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"
#include "core/plc/PlcVariables.h"
#include "core/signals/SignalPlace.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Plans request lists from signals and compares the result with requests worked out by hand. A
// typical test puts rows and signals into a PlanConfiguration, sets PlanOptions such as the gap,
// the holes or the pinned rows, and calls plan. It then looks at the lists in plan.after, at the
// signals left uncarried and, through expectSound, at the plan as a whole. The last test feeds a
// Configuration straight to estimateUpdates, without a plan.
constexpr SdoList R = SdoList::Read;
constexpr SdoList W = SdoList::Write;
using enum ModbusTable;

// The requests of a list as (slave's last octet, type, address, points).
std::vector<std::tuple<int, RequestType, int, int>> cutsOf(const std::vector<ModbusRequest>& requests)
{
    // Tuples let a whole list be compared at once, order included. The last octet is enough to
    // tell the slaves apart: A, B and C end in 1, 2 and 3.
    std::vector<std::tuple<int, RequestType, int, int>> cuts;
    cuts.reserve(requests.size());
    for (const ModbusRequest& q : requests)
        cuts.emplace_back(q.slave.octets[3], q.type, q.address, q.points);
    return cuts;
}

TEST(RequestPlanner, MergesTheSignalsOfThreeSlavesIntoTheFewestRequests)
{
    PlanConfiguration c;
    // Written one row per signal, as a register map is typed in.
    const SignalList signalList = {
        signal("A_flow", R, kSlaveA, HoldingRegister, 100, "FLOAT32"),
        signal("A_state", R, kSlaveA, HoldingRegister, 104, "UINT16"),
        signal("A_total", R, kSlaveA, HoldingRegister, 110, "INT32"),
        signal("A_far", R, kSlaveA, HoldingRegister, 200, "INT16"),
        signal("B_temp", R, kSlaveB, InputRegister, 0, "INT16"),
        signal("B_press", R, kSlaveB, InputRegister, 3, "FLOAT64"),
        signal("C_run", R, kSlaveC, Coil, 0, "BOOL"),
        signal("C_fault", R, kSlaveC, Coil, 10, "BOOL"),
        signal("C_far", R, kSlaveC, Coil, 40, "BOOL"),
        signal("A_set", W, kSlaveA, HoldingRegister, 0, "UINT16"),
        signal("A_set2", W, kSlaveA, HoldingRegister, 1, "FLOAT32"),
        signal("C_cmd", W, kSlaveC, Coil, 5, "BOOL"),
    };
    std::vector<ModbusRequest> read;
    std::vector<ModbusRequest> write;
    // The next free byte of the input and of the output area. They advance separately, so the
    // starting rows of a list lie one behind the other without overlap.
    int in = 0;
    int out = 0;
    for (const Signal& s : signalList) {
        // The points the signal takes, which become the length of its row: 2 registers for a
        // FLOAT32, 1 for a BOOL.
        const int width = signalWidth(s);
        ModbusRequest q =
            request(s.list, s.slave, requestTypeOfTable(s.table), s.address, width, s.list == R ? in : out);
        (s.list == R ? in : out) += q.dataBytes();
        (s.list == R ? read : write).push_back(q);
    }
    c.put(read, write, signalList);
    const RequestPlan plan = c.plan();
    EXPECT_TRUE(plan.carriesEverySignal());
    using T = RequestType;
    // On slave A the values end at register 111, so 100 to 111 make 12 points; 200 is 88 registers
    // further and stays alone. On B, 0 and 3 to 6 make 7. On C the 9 coils between 0 and 10 are
    // read along, but the 29 between 10 and 40 are too many.
    EXPECT_EQ(cutsOf(plan.after.read), (std::vector<std::tuple<int, T, int, int>>{{1, T::HoldingRegister, 100, 12},
                                                                                  {1, T::HoldingRegister, 200, 1},
                                                                                  {2, T::InputRegister, 0, 7},
                                                                                  {3, T::CoilStatus, 0, 11},
                                                                                  {3, T::CoilStatus, 40, 1}}));
    // Register 0 and the FLOAT32 in 1 and 2 are adjacent and make 3 points. Holding registers and
    // coils cannot share a request.
    EXPECT_EQ(cutsOf(plan.after.write),
              (std::vector<std::tuple<int, T, int, int>>{{1, T::HoldingRegister, 0, 3}, {3, T::CoilStatus, 5, 1}}));
    c.expectSound(plan);

    // The 32- and 64-bit values lie where the PLC reads them at their address.
    const ConfigurationRead after = c.read();
    for (const Signal& s : after.configuration->signalList) {
        const SignalPlace place = placeSignal(s, *after.configuration);
        if (s.type.registers() >= 2) {
            // A value of 2 registers needs a multiple of 4 bytes, one of 4 registers a multiple of
            // 8. B_press starts 3 registers, or 6 bytes, into its request, so that request has to
            // start at a byte that leaves 2 when divided by 8. Packing the requests without spare
            // bytes could break this.
            EXPECT_EQ(place.byte % (2 * s.type.registers()), 0) << s.name.toStdString();
        }
    }
}

TEST(RequestPlanner, NeverReadsAcrossAHoleAndNamesTheSignalOnOne)
{
    PlanConfiguration c;
    const SignalList signalList = {signal("a", R, kSlaveA, HoldingRegister, 100, "UINT16"),
                                   signal("b", R, kSlaveA, HoldingRegister, 106, "UINT16"),
                                   signal("c", R, kSlaveA, HoldingRegister, 108, "UINT16")};
    // The starting row covers 100 to 108 and so reads the hole itself; the plan has to cut an
    // existing row, not just avoid a new merge.
    c.put({request(R, kSlaveA, RequestType::HoldingRegister, 100, 9, 0)}, {}, signalList);
    PlanOptions options;
    options.holes = {ModbusHole{kSlaveA, 502, 1, HoldingRegister, 103, 104}};
    RequestPlan plan = c.plan(options);
    using T = RequestType;
    // The hole at 103 and 104 lies between 100 and 106, so the request ends before it. 106 and 108
    // have only 107 between them and still share one request of 3 points.
    EXPECT_EQ(cutsOf(plan.after.read), (std::vector<std::tuple<int, T, int, int>>{{1, T::HoldingRegister, 100, 1},
                                                                                  {1, T::HoldingRegister, 106, 3}}));
    c.expectSound(plan);

    // A hole of another unit, table or slave changes nothing; one under a signal refuses it.
    options.holes = {ModbusHole{kSlaveA, 502, 2, HoldingRegister, 103, 104},
                     ModbusHole{kSlaveA, 502, 1, InputRegister, 103, 104},
                     ModbusHole{kSlaveB, 502, 1, HoldingRegister, 103, 104}};
    // None of the three holes matches the signals in slave, unit and table together. The 5
    // registers between 100 and 106 are then within the default gap, and one request carries all
    // three signals.
    EXPECT_EQ(c.plan(options).after.read.size(), 1U);
    options.holes = {ModbusHole{kSlaveA, 502, 1, HoldingRegister, 108, 108}};
    plan = c.plan(options);
    // The size is checked first because the next lines index into the list.
    ASSERT_EQ(plan.uncarried.size(), 1U);
    EXPECT_EQ(plan.uncarried[0].name, "c");
    // The reason quotes the hole in its text form, where port 502 is left out.
    EXPECT_EQ(plan.uncarried[0].reason, english().msg(Msg::PlanSignalOnHole).arg("10.0.0.1/1/holding register/108"));
}

// One pair of signals with the number of requests it must give. The first signal is at address 0,
// so a single request for both would have second + 1 points.
struct LimitCase {
    const char* what;
    // False selects the older hardware, with its smaller requests.
    bool dipSwitch;
    SdoList list;
    ModbusTable table;
    int second; // the address of the second signal; the first is at 0
    // The most unused addresses that may lie between two signals of one request. A large value
    // such as 1000 takes this limit out of play, so that the size of a request alone decides.
    int gap;
    std::size_t requests;
};

TEST(RequestPlanner, KeepsEachRequestWithinWhatAFrameAndTheImageCarry)
{
    // A second signal at 121 gives 122 registers or 244 bytes, which just fit; at 122 it would be
    // 246 bytes, so two requests are needed. For the gaps, signals at 0 and 9 have 8 registers
    // between them, and coils at 0 and 17 have 16 bits. The same kDefaultPlanGap therefore reaches
    // twice as far in a bit table.
    const LimitCase cases[] = {
        // The area holds 244 bytes: 122 registers, 1952 bits, below what a frame carries.
        {"122 registers fill the area", true, R, HoldingRegister, 121, 1000, 1},
        {"123 registers", true, R, HoldingRegister, 122, 1000, 2},
        {"122 input registers", true, R, InputRegister, 121, 1000, 1},
        {"122 registers written", true, W, HoldingRegister, 121, 1000, 1},
        {"123 registers written", true, W, HoldingRegister, 122, 1000, 2},
        {"1952 bits", true, R, DiscreteInput, 1951, 5000, 1},
        {"1953 bits", true, R, Coil, 1952, 5000, 2},
        {"1952 coils written", true, W, Coil, 1951, 5000, 1},
        {"1953 coils written", true, W, Coil, 1952, 5000, 2},
        // The older image holds 255 points a request.
        {"255 bits in the older image", false, R, Coil, 254, 5000, 1},
        {"256 bits", false, R, Coil, 255, 5000, 2},
        {"a gap of 8 registers", true, R, HoldingRegister, 9, kDefaultPlanGap, 1},
        {"a gap of 9", true, R, HoldingRegister, 10, kDefaultPlanGap, 2},
        {"a gap of 16 bits", true, R, Coil, 17, kDefaultPlanGap, 1},
        {"a gap of 17 bits", true, R, Coil, 18, kDefaultPlanGap, 2},
        {"no gap at all", true, R, HoldingRegister, 2, 0, 2},
        {"adjacent with no gap", true, R, HoldingRegister, 1, 0, 1},
        {"the last address", true, R, HoldingRegister, 65535, 0, 2},
    };
    for (const LimitCase& t : cases) {
        SCOPED_TRACE(t.what);
        // A new configuration for each case, so no rows or signals carry over.
        PlanConfiguration c(t.dipSwitch);
        // Bit tables hold single bits, so a register type would not fit them.
        const char* type = isBitTable(t.table) ? "BOOL" : "UINT16";
        // No rows to start from: the plan makes the requests from the signals alone.
        c.put({}, {},
              {signal("first", t.list, kSlaveA, t.table, 0, type),
               signal("second", t.list, kSlaveA, t.table, t.second, type)});
        PlanOptions options;
        options.gap = t.gap;
        const RequestPlan plan = c.plan(options);
        EXPECT_TRUE(plan.carriesEverySignal());
        // Together with the check above, this shows that a split adds a request and loses no
        // signal.
        EXPECT_EQ(plan.after.requests(t.list).size(), t.requests);
        c.expectSound(plan);
    }
}

TEST(RequestPlanner, RefusesWhatNoRequestCanCarryWithTheReason)
{
    // A signal that must stay without a request, with the hardware and input area that cause this
    // and the exact text of the reason.
    struct Case {
        const char* what;
        bool dipSwitch;
        // The size of the input area in bytes. It matters in the last case, where 4 bytes cannot
        // take a FLOAT64 of 8.
        int inBytes;
        Signal signal;
        QString reason;
    };
    Signal otherUnit = signal("s", R, kSlaveA, HoldingRegister, 0, "UINT16");
    // The helper takes no unit, so it is set afterwards.
    otherUnit.unit = 2;
    const MessageTable& m = english();
    const Case cases[] = {
        {"a write of an input register", true, 244, signal("s", W, kSlaveA, InputRegister, 0, "UINT16"),
         m.msg(Msg::PlanSignalWrongTable).arg("input register")},
        {"another unit on the older hardware", false, 244, otherUnit, m.msg(Msg::PlanSignalUnreachable).arg(502)},
        {"an area too small", true, 4, signal("s", R, kSlaveA, HoldingRegister, 0, "FLOAT64"),
         m.msg(Msg::PlanSignalAreaFull).arg(m.msg(Msg::ImageReadList)).arg(8)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        PlanConfiguration c(t.dipSwitch, t.inBytes);
        c.put({}, {}, {t.signal});
        const RequestPlan plan = c.plan();
        ASSERT_EQ(plan.uncarried.size(), 1U);
        // Both the name and the reason are compared, so a refusal for another cause fails the
        // test.
        EXPECT_EQ(plan.uncarried[0], (UncarriedSignal{"s", t.reason}));
        // A signal that is refused must not leave a request behind in either list.
        EXPECT_TRUE(plan.after.read.empty() && plan.after.write.empty());
    }
}

TEST(RequestPlanner, LeavesPinnedRowsAndRowsWithoutSignalsWhereTheyAre)
{
    PlanConfiguration c;
    // The row covers registers 0 to 3, so the INT32 at 1 and 2 is already carried by it and needs
    // no new request.
    ModbusRequest pinned = request(R, kSlaveA, RequestType::HoldingRegister, 0, 4, 40);
    pinned.mnemonic = QStringLiteral("Pinned");
    // No signal lies in this row and no planned request comes near it, so the plan has no reason
    // to touch it.
    ModbusRequest alone = request(R, kSlaveB, RequestType::HoldingRegister, 500, 2, 60);
    alone.mnemonic = QStringLiteral("Alone");
    ModbusRequest joins = request(R, kSlaveA, RequestType::HoldingRegister, 22, 2, 70); // beside "near"
    ModbusRequest other = request(R, kSlaveA, RequestType::HoldingRegister, 20, 1, 80); // carries "near"
    other.pollTimeMs = 1000;
    const SignalList signalList = {signal("onPinned", R, kSlaveA, HoldingRegister, 1, "INT32"),
                                   signal("near", R, kSlaveA, HoldingRegister, 20, "UINT16"),
                                   signal("next", R, kSlaveA, HoldingRegister, 6, "UINT16")};
    // The order matters: the pinned row is the third, which is what the option below names,
    // counting from 1.
    c.put({request(R, kSlaveA, RequestType::HoldingRegister, 6, 1, 0), alone, pinned, joins, other}, {}, signalList);
    PlanOptions options;
    options.pinned = {{R, 3}};
    // With a gap of 1, register 21 may be read along between 20 and the row at 22 and 23, which
    // gives 4 points from 20. The 2 registers between the pinned row and 6 would already be too
    // many.
    options.gap = 1;
    const RequestPlan plan = c.plan(options);
    ASSERT_TRUE(plan.carriesEverySignal());
    // The rows that stay come first, in their order, unchanged; the pinned one's mark moves with it.
    const ConfigurationRead before = c.read();
    // Whole table rows are compared, so the mnemonic and the position in the area must survive as
    // well. Row 1 of the plan is the old row 2, and its row 2 is the old row 3.
    EXPECT_EQ(plan.read.row(1), before.readTable.row(2));
    EXPECT_EQ(plan.read.row(2), before.readTable.row(3));
    EXPECT_EQ(plan.pinned, (std::vector<PinnedRow>{{R, 2}}));
    // "next" (6) does not join the pinned row; "near" takes the row without a signal beside it.
    using T = RequestType;
    EXPECT_EQ(cutsOf(plan.after.read), (std::vector<std::tuple<int, T, int, int>>{{2, T::HoldingRegister, 500, 2},
                                                                                  {1, T::HoldingRegister, 0, 4},
                                                                                  {1, T::HoldingRegister, 20, 4},
                                                                                  {1, T::HoldingRegister, 6, 1}}));
    // The signal is found in the pinned row at its new place, which shows that plan.after still
    // links the two.
    EXPECT_EQ(placeSignal(signalList[0], plan.after).rows, std::vector<int>{2});
    c.expectSound(plan);
}

TEST(RequestPlanner, TakesTheRequestValuesOfTheRowsItReplaces)
{
    PlanConfiguration c;
    // The last argument turns Swap on, so this row differs from the next in poll time, error count
    // and Swap.
    ModbusRequest slow = request(R, kSlaveA, RequestType::HoldingRegister, 0, 1, 0, true);
    slow.pollTimeMs = 5000;
    slow.maxErrors = 3;
    ModbusRequest fast = request(R, kSlaveA, RequestType::HoldingRegister, 1, 1, 2);
    fast.pollTimeMs = 100;
    // Registers 0 and 1 are adjacent and would merge if their rows had equal values. The signal at
    // 300 has no row to take values from.
    c.put({slow, fast}, {},
          {signal("slow", R, kSlaveA, HoldingRegister, 0, "UINT16"),
           signal("fast", R, kSlaveA, HoldingRegister, 1, "UINT16"),
           signal("new", R, kSlaveA, HoldingRegister, 300, "UINT16")});
    const RequestPlan plan = c.plan();
    // Checked before the rows are indexed below.
    ASSERT_EQ(plan.after.read.size(), 3U);
    EXPECT_EQ(plan.after.read[0].pollTimeMs, 5000); // different values never merge
    EXPECT_EQ(plan.after.read[0].maxErrors, 3);
    EXPECT_TRUE(plan.after.read[0].swap);
    EXPECT_EQ(plan.after.read[1].pollTimeMs, 100);
    // Without a row to copy from, the defaults of the planner apply.
    EXPECT_EQ(plan.after.read[2].pollTimeMs, kDefaultPlanPollTimeMs);
    EXPECT_FALSE(plan.after.read[2].swap);
    c.expectSound(plan);
}

TEST(RequestPlanner, TwoHundredSignalsOneRowEachBecomeAFewRequests)
{
    PlanConfiguration c;
    SignalList signalList;
    std::vector<ModbusRequest> read;
    std::vector<ModbusRequest> write;
    // Reading uses all three slaves, writing just the first two.
    const Ipv4Address slaves[] = {kSlaveA, kSlaveB, kSlaveC};
    // Read: per slave 20 input registers with a gap of 3 and 20 discrete inputs every third;
    // write: per slave 20 holding registers every second and 20 coils every fifth.
    auto add = [&](SdoList list, const Ipv4Address& slave, ModbusTable table, int address, int& position) {
        // Bits and registers differ in the type of the signal and in the bytes that the row takes.
        const bool bit = isBitTable(table);
        // The running number makes the names unique over both lists: in0, in1 and so on, then
        // out120.
        signalList.push_back(signal(QStringLiteral("%1%2").arg(list == R ? "in" : "out").arg(signalList.size()), list,
                                    slave, table, address, bit ? "BOOL" : "INT16"));
        (list == R ? read : write).push_back(request(list, slave, requestTypeOfTable(table), address, 1, position));
        // A single bit takes a byte of its own and a register two. The read rows then fill 60 × 2
        // + 60 × 1 = 180 bytes and the write rows 40 × 2 + 40 × 1 = 120, both within an area of
        // 244.
        position += bit ? 1 : 2;
    };
    int in = 0;
    int out = 0;
    for (int i = 0; i < 120; ++i) {
        // i % 3 picks the slave and i / 3 counts the signals of that slave, so neighbouring rows
        // belong to different slaves. The planner has to collect them before it can merge.
        const int j = i / 3;
        if (j < 20)
            add(R, slaves[i % 3], InputRegister, j + (j >= 10 ? 3 : 0), in);
        else
            add(R, slaves[i % 3], DiscreteInput, 3 * (j - 20), in);
    }
    for (int i = 0; i < 80; ++i) {
        // The same scheme with two slaves: 40 signals for each, half of them registers.
        const int j = i / 2;
        if (j < 20)
            add(W, slaves[i % 2], HoldingRegister, 2 * j, out);
        else
            add(W, slaves[i % 2], Coil, 5 * (j - 20), out);
    }
    c.put(read, write, signalList);
    // The starting lists must be readable in themselves, and the estimate further down reads this
    // value without asking again.
    ASSERT_TRUE(c.read().configuration.has_value());
    const RequestPlan plan = c.plan();
    EXPECT_TRUE(plan.carriesEverySignal());
    // Two requests for each of three slaves: registers 0 to 22 with a gap of 3, and discrete
    // inputs 0 to 57 with gaps of 2.
    EXPECT_EQ(plan.after.read.size(), 6U);
    // Two for each of two slaves: registers 0 to 38 with gaps of 1, and coils 0 to 95 with gaps of
    // 4. All are within the default gap.
    EXPECT_EQ(plan.after.write.size(), 4U);
    c.expectSound(plan);
    // The estimates before and after are printed for the reader of the log and are not compared.
    const ConfigurationEstimate before = estimateUpdates(*c.read().configuration);
    const ConfigurationEstimate after = estimateUpdates(plan.after);
    std::cout << "200 signals: " << read.size() + write.size() << " -> " << plan.after.read.size() << " + "
              << plan.after.write.size() << " requests; slave A cycle " << before.slaves[0].cycleMs << " -> "
              << after.slaves[0].cycleMs << " ms\n";
}

TEST(RequestPlanner, EstimatesFromRequestsPollTimesAndRoundTrips)
{
    Configuration c;
    c.read = {request(R, kSlaveA, RequestType::HoldingRegister, 0, 10, 0),
              request(R, kSlaveA, RequestType::HoldingRegister, 100, 2, 20),
              request(R, kSlaveB, RequestType::HoldingRegister, 0, 1, 24)};
    c.write = {request(W, kSlaveA, RequestType::HoldingRegister, 0, 1, 0)};
    // The configuration is built by hand and not read from tables, so the rows get their numbers
    // here, counted from 1 in each list.
    for (std::size_t i = 0; i < c.read.size(); ++i)
        c.read[i].row = int(i) + 1;
    c.write[0].row = 1;
    c.read[0].pollTimeMs = 10;
    c.read[1].pollTimeMs = 200;
    // The first two signals lie inside rows of slave A; no row asks slave C.
    c.signalList = {signal("fast", R, kSlaveA, HoldingRegister, 3, "UINT16"),
                    signal("slow", R, kSlaveA, HoldingRegister, 100, "UINT16"),
                    signal("none", R, kSlaveC, HoldingRegister, 0, "UINT16")};
    // Slave A: 3 requests x 10 ms = 30 ms, above the poll time 10 ms of the first.
    ConfigurationEstimate e = estimateUpdates(c);
    // Slave C has a signal but no request, so it gets no entry.
    ASSERT_EQ(e.slaves.size(), 2U);
    // Two reads and one write make 3 requests, with 10 + 2 + 1 registers or 26 bytes.
    EXPECT_EQ(e.slaves[0], (SlaveEstimate{kSlaveA, 502, 1, 3, 26, 1000}));
    EXPECT_EQ(e.slaves[1], (SlaveEstimate{kSlaveB, 502, 1, 1, 2, 1000}));
    // The update time is the longer of the row's poll time and the time for all requests of the
    // slave: 30 against 10 here, and 200 against 30 for the next signal.
    EXPECT_EQ(e.signalEstimates[0], (SignalEstimate{"fast", 30}));
    EXPECT_EQ(e.signalEstimates[1], (SignalEstimate{"slow", 200}));
    // Without a row that carries the signal there is no time to give, which is not the same as
    // zero.
    EXPECT_EQ(e.signalEstimates[2], (SignalEstimate{"none", std::nullopt}));
    // A measured round trip of slave A: 3 x 120 ms.
    EstimateOptions measured;
    // An empty answer means that nothing was measured for the slave, and the estimate goes on with
    // its own assumption.
    measured.measured = [](const Ipv4Address& slave, int) -> std::optional<double> {
        return slave == kSlaveA ? std::optional<double>(120) : std::nullopt;
    };
    e = estimateUpdates(c, measured);
    // 360 ms for the three requests is now longer than the poll time of 200 ms.
    EXPECT_EQ(e.signalEstimates[1].updateMs, 360);
    // The cycle of the slave does not move although its requests now take 360 ms instead of 30,
    // since both are below 1000.
    EXPECT_EQ(e.slaves[0].cycleMs, 1000);
    EXPECT_EQ(e.slaves[1].cycleMs, 1000);
}

} // namespace
} // namespace marvex::test
