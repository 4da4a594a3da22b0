#pragma once
// The plan of the request lists as Set Access shows them, before they are saved: the
// configuration's parameters (ParGen.xml), its signals, kept holes and pinned rows, with the
// lists of the window in place of those of sdo.xml.
#include "core/plan/RequestPlanner.h"
#include "foundation/Result.h"

#include <QStringList>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

struct ShownListsPlan {
    Configuration before;
    RequestPlan plan;
    QStringList report; // planReport: what changes, the requests, the update times before and after
    // The pinned rows stay at their rows: the plan can be taken into the window as it stands,
    // since the marks of plan.xml keep pointing at them.
    bool pinnedRowsStay = true;
};

// Refused with the first failing check of the lists (the text OK gives), or the reason a file
// of the configuration cannot be read.
Expected<ShownListsPlan, Error> planShownLists(const ActiveConfiguration& configuration, const RequestTable& read,
                                               const RequestTable& write, const AccessParameters& params,
                                               const MessageTable& messages);

} // namespace marvex
