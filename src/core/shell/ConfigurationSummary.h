#pragma once
// What the Open Configuration dialog shows of each configuration: its hardware, the number of
// requests its image takes and its last change, through the typed configuration.
#include "core/params/Hardware.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace marvex {

class MessageTable;
class Workspace;

struct ConfigurationSummary {
    QString name;
    // Both set when ParGen.xml and sdo.xml pass their checks (readConfiguration's
    // requestsPass): the hardware, and the requests of both lists the image takes (the enabled
    // rows; every row on the hardware with jumper).
    std::optional<Hardware> hardware;
    std::optional<int> requests;
    // Otherwise the first fault, as marvex-cli check prints it.
    QString fault;
    // The newest modification time of the folder and everything in it.
    QDateTime lastChange;
};

ConfigurationSummary summarizeConfiguration(const Workspace& workspace, const QString& name,
                                            const MessageTable& messages);

} // namespace marvex
