#pragma once
// The communication parameters of a configuration as typed values: ParGen.xml read once, with
// the defaults of its missing elements, and checked. Every part that uses a value of the file
// (the check, both image layouts, the access lists, the GSD file, the update step) takes it
// from here; Set Communication edits the texts of GeneralParameters and saves them.
#include "core/params/Hardware.h"
#include "core/params/ParGenCheck.h"
#include "core/params/ParGenDefaults.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace marvex {

class MessageTable;
class ParGenFile;

// An IPv4 address, first octet first.
struct Ipv4Address {
    std::array<std::uint8_t, 4> octets{};

    static Ipv4Address of(const std::array<int, 4>& octets);
    // a x 2^24 + b x 2^16 + c x 2^8 + d
    std::uint32_t number() const;
    // "10.1.2.3"
    QString text() const;
    bool operator==(const Ipv4Address&) const = default;
};

struct CommunicationParameters {
    bool fileExists = false; // the older image carries its parameter block only for a file
    Hardware hardware = Hardware::WithJumper;
    Ipv4Address ownIp = Ipv4Address::of(kDefaultOwnIp);
    Ipv4Address subnetMask = Ipv4Address::of(kDefaultSubnetMask);
    Ipv4Address gateway = Ipv4Address::of(kDefaultGateway);
    bool gatewayOn = false; // read for the hardware with DIP switch only
    int port = kDefaultTcpPort;
    bool keepSocketOpen = false; // TCP_Disconnect, the hardware with jumper only
    int timeOutMs = kDefaultTimeOutMs;
    bool writeOnChange = false; // TCP_Write_on_Data, the hardware with jumper only
    int cyclicDelayMs = kDefaultCyclicDelayMs;
    int stationAddress = kDefaultStationAddress;
    int baudCode = kProfibusBaudCode;
    int inputBytes = kDefaultAreaBytes;
    int outputBytes = kDefaultAreaBytes;

    bool operator==(const CommunicationParameters&) const = default;
};

// ParGen.xml read and checked: the values, and every check that failed. With a failure the
// values hold the defaults where the text could not be used.
struct CommunicationParametersRead {
    CommunicationParameters values;
    std::vector<ParGenFailure> failures;
};

// The one reading of ParGen.xml. The entries Set Communication shows are checked as its OK
// checks them (Controllo_Dati on GeneralParameters::fromFile: a missing element takes the
// dialog's default). Beyond them, what the image of the file's hardware takes and the dialog
// does not show:
//  - the hardware with DIP switch: TCP_Port, an integer 0..65535 (a missing element: 502);
//  - the hardware with jumper, when the file exists: every element of the parameter block is
//    required, the gateway octets (shown only for the other hardware) are integers 0..255,
//    Profi_Baud an integer 0..255, and TCP_Disconnect and TCP_Write_on_Data "0" or "1" exactly
//    (the dialog shows any other text as off, the device would take it as a number).
// A missing file passes with the defaults and the hardware with jumper.
CommunicationParametersRead readCommunicationParameters(const ParGenFile& file);

// The text of a failure: the dialog's message for its entries; for what the dialog does not
// show, the element, its text and what the image takes, after the file's path.
QString parGenFailureText(const ParGenFailure& failure, const QString& parGenPath, const MessageTable& messages);

} // namespace marvex
