#pragma once
// A configuration as typed values, read once from its files: the communication parameters of
// ParGen.xml, the requests of both lists of sdo.xml and the signals of signals.xml (none
// without the file). readConfiguration is
// the one reading for marvex-cli check, the image build and the tools that need lists that
// pass; it finds every check that fails, so that check passes exactly when the image builds.
#include "core/access/ModbusRequest.h"
#include "core/access/RequestRules.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/params/CommunicationParameters.h"
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

struct Configuration {
    CommunicationParameters parameters;
    AccessParameters access; // what the lists take of the parameters
    // The requests the image takes, in row order: the enabled rows of each list, or every row
    // of it on the hardware with jumper.
    std::vector<ModbusRequest> read;
    std::vector<ModbusRequest> write;
    // What the registers of the slaves mean (signals.xml), in file order.
    SignalList signalList;

    const std::vector<ModbusRequest>& requests(SdoList list) const { return list == SdoList::Read ? read : write; }
    bool operator==(const Configuration&) const = default;
};

// Why a configuration does not make an image, in the order the checks run: ParGen.xml, then
// the read list (the list as a whole, then row by row), then the write list, then the signals.
struct ConfigurationFault {
    enum class File { ParGen, Sdo, Signals };
    File file = File::ParGen;
    // FileUnreadable: the file could not be read (or sdo.xml's load stopped part-way, which is
    // InputRefused); InputRefused: a check failed.
    ErrorKind kind = ErrorKind::InputRefused;
    bool unreadable = false; // the file, or its lists, could not be read completely
    QString text;            // as marvex-cli check prints it
    QString refusal;         // as the build refuses: the same, after the file's path
};

struct ConfigurationRead {
    // The lists as loaded, for the tools that show rows as they stand.
    RequestTable readTable{SdoList::Read};
    RequestTable writeTable{SdoList::Write};
    std::vector<ConfigurationFault> faults;
    // What the check reports without refusing (a signal no request carries), in check order.
    QStringList warnings;
    // Set when nothing failed.
    std::optional<Configuration> configuration;
    // Set when ParGen.xml and sdo.xml pass, whatever the checks of the signals found: where
    // marvex-cli signals list places them, torn ones included.
    std::optional<Configuration> requestsPass;
};

// Reads ParGen.xml (readCommunicationParameters) and sdo.xml (loadRequestTables, then
// readRequestList). Beyond the checks of each file, a list of more than 512 rows in the file is
// refused (the lists hold 512; the rows past them would reach the device unseen). A ParGen.xml
// that cannot be read is a fault; the lists are then checked with the defaults. Then
// signals.xml (loadSignals) and the checks of its signals (checkSignals; their places only
// when the lists pass).
ConfigurationRead readConfiguration(const ActiveConfiguration& configuration, const MessageTable& messages);

// The configuration, or the first fault as the build refuses it.
Expected<Configuration, Error> loadConfiguration(const ActiveConfiguration& configuration,
                                                 const MessageTable& messages);

} // namespace marvex
