#pragma once
// The commissioning record: what the engineer hands over at the end of commissioning, gathered
// from one configuration (and, when given, one run of the simulator) before it is laid out
// (CommissioningPdf.h). Everything in it comes from the parts that own it: the lists and the
// checks of OK (plcVariables refuses lists that fail them), the device image built into memory,
// the GSD text, the places of the signals, the run that simulate --json wrote.
#include "core/access/Configuration.h"
#include "core/image/USaveBincc.h"
#include "core/plc/PlcVariables.h"
#include "core/tables/ConfigurationLists.h"
#include "foundation/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;
struct SimSetup;

// One request of a run, as simulate --json wrote it.
struct RunRequest {
    SdoList list = SdoList::Read;
    int row = 0;
    QString slave;
    int answers = 0;
    int errors = 0;
    QString lastError;
    std::optional<double> rttMedianMs;
    std::optional<double> periodMedianMs;
};

struct RunSignal {
    QString name;
    QString text; // the value as the window shows it; empty before its first answer
};

struct SimulationRun {
    QDateTime started;             // invalid when the run does not say
    std::optional<double> seconds; // the run's length
    std::vector<RunRequest> requests;
    std::vector<RunSignal> signalValues;
};

// The GSD file of the configuration as the GSD step writes it.
struct GsdIdentity {
    QString fileName;    // the configuration's name as the GSD step proposes it, with .gsd
    QString identNumber; // as the file states it: 0x....
    int inputBytes = 0;
    int outputBytes = 0;
};

struct CommissioningRecord {
    QString name;   // the configuration's name
    QDateTime made; // when the record was made (local time)
    Configuration configuration;
    ConfigurationLists lists;
    DeviceImage image;
    QString imageSha256; // of image.bytes, in lowercase hex
    GsdIdentity gsd;
    PlcVariableList plc; // both base addresses 0
    std::optional<SimulationRun> run;
};

// Reads the run file against the requests of the image it should be a run of. Refused with
// the file named: unreadable (FileUnreadable), no JSON object of simulate --json
// (InputRefused), or records that are not the image's requests in the image's order, each
// with its list, row, unit, function, address and points (InputRefused).
Expected<SimulationRun, Error> readSimulationRun(const QString& file, const SimSetup& setup,
                                                 const MessageTable& messages);

// Gathers the record of the open configuration. Refuses what `plc` refuses (lists that fail
// the checks of OK, named), what the image build refuses, and a run file readSimulationRun
// refuses; runFile empty: no run.
Expected<CommissioningRecord, Error> gatherCommissioningRecord(const ActiveConfiguration& configuration,
                                                               const QString& runFile, const MessageTable& messages);

} // namespace marvex
