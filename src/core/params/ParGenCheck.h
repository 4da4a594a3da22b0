#pragma once
// The checks of the Set Communication entries. The dialog shows the first failure in its
// error box; marvex-cli prints them all.
#include "core/lang/MessageIds.h"

#include <QString>
#include <optional>
#include <vector>

namespace marvex {

struct GeneralParameters;

// The entry a check reads, where the user corrects it: one of the four octets of an address
// (octet 0..3) or a single value.
enum class ParGenEntry {
    MasterIp,
    MasterSubnet,
    MasterGateway,
    MasterTimeOut,
    MasterCyclicDelay,
    ProfibusId,
    ProfibusBytesIn,
    ProfibusBytesOut,
    MasterPort,
    MasterKeepSocket,
    MasterWriteOnChange,
    ProfibusBaud,
};

// A failed check: the entry it reads and the message-table entry of its error text.
struct ParGenFailure {
    ParGenFailure() = default;
    ParGenFailure(ParGenEntry e, int o, Msg m)
        : entry(e)
        , octet(o)
        , message(m)
    {
    }

    ParGenEntry entry = ParGenEntry::MasterIp;
    int octet = 0; // 0..3 for the three addresses, 0 otherwise
    Msg message = Msg::ParGenMasterIpRange1;
    // Set for a failure of the file in what the dialog does not show (readCommunicationParameters):
    // the element, its text (nullopt when it is missing) and the values its field takes. The
    // message is then Msg::ImageElementMissing, Msg::ImageNotAnInteger or Msg::ImageOutOfRange.
    const char* element = nullptr;
    std::optional<QString> text;
    int low = 0;
    int high = 0;
    bool operator==(const ParGenFailure&) const = default;
};

// Runs every check on the entries (texts as typed) in the dialog's order and returns each
// failing check, in that order; empty when every entry is valid. A text that is not an
// integer counts as -1, so its range check fails.
//  1-4   IP address octets        0..255    ParGenMasterIpRange1 + octet
//  5-8   subnet mask octets       0..255    ParGenMasterSubnetRange1 + octet
//  9-12  gateway octets, only while the gateway is enabled (shown or not)
//                                 0..255    ParGenMasterGatewayRange1 + octet
//  13    timeout                  0..10000  ParGenMasterTimeOutRange
//  14    cyclic delay             0..10000  ParGenMasterCyclicDelayRange
//  15    PROFIBUS station address 1..125    ParGenProfibusIdRange
//  16    PROFIBUS input size      0..244    ParGenProfibusBytesInRange
//  17    PROFIBUS output size     0..244    ParGenProfibusBytesOutRange
//  last  port, only for the hardware with jumper, whose image carries it:
//        0..65535 and not 10000             ParGenPortRange
// (244 is kMaxProfibusArea.)
std::vector<ParGenFailure> Controllo_Dati(const GeneralParameters& entries);

} // namespace marvex
