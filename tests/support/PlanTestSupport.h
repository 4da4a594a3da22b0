#pragma once
// A configuration of the planner tests: ParGen.xml of the current hardware (or the one with
// jumper), lists of typed requests and the signals, stored as the files are; and the checks
// every plan must pass.
#include "ImageTestSupport.h"
#include "core/access/Configuration.h"
#include "core/plan/RequestPlanner.h"

#include <vector>

namespace marvex::test {

inline const Ipv4Address kSlaveA = Ipv4Address::of({10, 0, 0, 1});
inline const Ipv4Address kSlaveB = Ipv4Address::of({10, 0, 0, 2});
inline const Ipv4Address kSlaveC = Ipv4Address::of({10, 0, 0, 3});

// A request of the list, enabled, poll time 1000 ms, unit 1, port 502.
ModbusRequest request(SdoList list, const Ipv4Address& slave, RequestType type, int address, int points, int position,
                      bool swap = false);
Signal signal(const QString& name, SdoList list, const Ipv4Address& slave, ModbusTable table, int address,
              const char* type);

struct PlanConfiguration {
    explicit PlanConfiguration(bool dipSwitch = true, int inBytes = 244, int outBytes = 244);
    // Stores the lists and the signals.
    void put(const std::vector<ModbusRequest>& read, const std::vector<ModbusRequest>& write,
             const SignalList& signalList) const;
    // The configuration as read (its lists must pass).
    ConfigurationRead read() const;
    RequestPlan plan(const PlanOptions& options = {}) const;
    // Writes the plan's lists as sdo.xml, then: check passes without a warning, the image
    // builds, every signal is carried by a request of its list and lies where the PLC
    // variables put it, and a slave's bytes copied as the gateway copies each request reach
    // the signal's bytes of the area unchanged (no two requests share a byte).
    void expectSound(const RequestPlan& plan) const;

    ImageConfiguration config;
};

} // namespace marvex::test
