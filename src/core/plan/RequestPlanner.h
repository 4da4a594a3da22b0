#pragma once
// The plan of the request lists from the signals: the lists that carry every signal of a
// configuration with the fewest requests, since the gateway polls one request at a time per
// slave and the cut of the requests sets how often a value reaches the PLC.
//
// What the planner does with each enabled row of a list:
//   - a pinned row (PinnedRow) stays as it is, at its Position; the signals it holds whole stay
//     on it (the pinned rows come first in the new list, so that they carry them);
//   - a row that holds a register or bit of a signal is replaced: its signals are planned anew,
//     with its Poll Time, Max Error, Swap and OnChange;
//   - a row that holds no signal stays as it is, unless it joins a planned request of the same
//     slave, table, Poll Time, Max Error, Swap and OnChange, which then reads its addresses too.
// Disabled rows of the hardware with DIP switch, which the image does not take, stay at the end
// of the list. Signals no row carried get Poll Time 1000 ms, Max Error 0, Swap and OnChange off.
//
// The signals of one slave (address, port, unit) and table with the same request values are
// cut into requests from the lowest address up: the next signal joins the request while the
// addresses between them are at most the gap (registers; bits: twice the gap), the request stays
// within the points one frame and the image carry (maxPoints of the row check: 125 registers or
// 2000 bits a read, 123 or 1968 a write, 255 points on the hardware with jumper) and it reads no
// hole. A signal on a hole is not carried.
//
// The planned requests are laid in the area at the first free bytes: a register request at an
// even byte, where the most of its 32- and 64-bit values lie at a byte the PLC reads them at
// (a multiple of their size, plcReadsDirectly with word addresses counted in words), a bit
// request from bit 0 of a byte. A request that finds no room, or none in a list of 512 rows,
// leaves its signals uncarried, with the reason.
#include "core/access/Configuration.h"
#include "core/plan/ModbusHoles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;

inline constexpr int kDefaultPlanGap = 8;
inline constexpr std::int64_t kDefaultPlanPollTimeMs = 1000;

struct PlanOptions {
    int gap = kDefaultPlanGap; // registers skipped between two signals of a request; bits: twice
    std::vector<PinnedRow> pinned;
    ModbusHoleList holes;
};

struct UncarriedSignal {
    QString name;
    QString reason; // why no request carries it
    bool operator==(const UncarriedSignal&) const = default;
};

struct RequestPlan {
    // The new lists as texts (what sdo.xml would hold) and as the typed configuration.
    RequestTable read{SdoList::Read};
    RequestTable write{SdoList::Write};
    Configuration after;
    std::vector<UncarriedSignal> uncarried;
    // The pinned rows at their rows of the new lists.
    std::vector<PinnedRow> pinned;

    bool carriesEverySignal() const { return uncarried.empty(); }
    const RequestTable& table(SdoList list) const { return list == SdoList::Read ? read : write; }
};

// The plan of a configuration whose lists pass (ConfigurationRead::requestsPass), with the
// lists as loaded (their texts), for the rows that stay.
RequestPlan planRequests(const Configuration& before, const RequestTable& read, const RequestTable& write,
                         const PlanOptions& options, const MessageTable& messages);

// The texts of a request as a row of its list.
RequestRow requestRowOf(const ModbusRequest& request);

// ---- the estimate -------------------------------------------------------------------------
//
// The gateway sends one request at a time to a slave (address and port) and waits for its
// answer. With N requests to a slave (both lists) and a round trip T, a request comes round at
// most every N x T; it is due every Poll Time P. So a request's update time is max(P, N x T), a
// signal's that of the request that carries it, and a slave's cycle the longest of its
// requests'. T is 10 ms unless a measured round trip is given for the slave.

inline constexpr double kDefaultRoundTripMs = 10;

struct EstimateOptions {
    double roundTripMs = kDefaultRoundTripMs;
    // The measured median round trip of a slave (address, port), when there is one.
    std::function<std::optional<double>(const Ipv4Address&, int port)> measured;
};

struct SlaveEstimate {
    Ipv4Address slave;
    int port = kDefaultTcpPort;
    int unit = 1;
    int requests = 0; // of this unit
    int bytes = 0;    // of their data in the areas
    double cycleMs = 0;
    bool operator==(const SlaveEstimate&) const = default;
};

struct SignalEstimate {
    QString name;
    std::optional<double> updateMs; // nullopt when no request carries it
    bool operator==(const SignalEstimate&) const = default;
};

struct ConfigurationEstimate {
    std::vector<SlaveEstimate> slaves;           // by slave, port and unit, in the order of their first request
    std::vector<SignalEstimate> signalEstimates; // in signal order
};

ConfigurationEstimate estimateUpdates(const Configuration& configuration, const EstimateOptions& options = {});

// The estimate of a slave before and after a plan, matched by slave, port and unit, in the
// order of their first request before, then after; a side without requests has 0 of all.
struct SlaveChange {
    SlaveEstimate before;
    SlaveEstimate after;
};
std::vector<SlaveChange> slaveChanges(const ConfigurationEstimate& before, const ConfigurationEstimate& after);

// What a plan changes, as marvex-cli plan prints it: the rows that change (the form of the
// configuration diff) or that nothing does, the requests before and after, a line per slave
// and a line per signal with its PLC address and update time before and after.
QStringList planReport(const RequestTable& read, const RequestTable& write, const Configuration& before,
                       const RequestPlan& plan, const ConfigurationEstimate& estimateBefore,
                       const ConfigurationEstimate& estimateAfter, const MessageTable& messages);

} // namespace marvex
