#pragma once
// What the simulator runs: the requests and the general values read back from the bytes of a
// device image, in either layout, so that the run follows what the gateway would load rather
// than what the dialogs show.
#include "core/access/AreaPlace.h"
#include "core/image/USaveBincc.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

// One request as the gateway runs it.
struct SimRequest {
    SdoList list;              // read list (input area) or write list (output area)
    int row = 0;               // its row in that list, numbered from 1
    std::uint32_t slaveIp = 0; // a x 2^24 + b x 2^16 + c x 2^8 + d
    int port = 502;
    int unitId = 1;
    int function = 0;           // Modbus function code; 0 when the row's type has none
    int address = 0;            // first register or status bit
    int points = 0;             // registers or status bits
    int pollMs = 0;             // 0: as often as the cyclic delay allows
    int position = 0;           // first byte in the PROFIBUS area
    int startBit = 0;           // first bit in that byte (bit functions)
    int dataBytes = 0;          // bytes the image gives the request's data
    bool onChange = false;      // write only when its bytes of the output area changed
    bool swap = false;          // the two bytes of each register exchanged
    std::int64_t maxErrors = 0; // errors in a row that mark the request failed; 0: never
    QString mnemonic{};         // its row's Mnemonic, when the setup was made of a configuration

    bool writes() const;      // function 5, 6, 15 or 16
    bool bitFunction() const; // function 1, 2, 5 or 15: one bit per point
    AreaPlace place() const;  // where its data lies in its area
};

struct SimSetup {
    DeviceImage::Layout layout = DeviceImage::Layout::Current;
    std::vector<SimRequest> requests; // in the order of the image
    int answerTimeoutMs = 1000;
    int cyclicDelayMs = 100;
    int inputBytes = 244;  // PROFIBUS input area, filled by the read requests
    int outputBytes = 244; // PROFIBUS output area, the data of the write requests
};

// Reads the requests and the general values back from the image's bytes. The image's origins
// give each request its list and row. An older image without its parameter block (a
// configuration without ParGen.xml) runs with the default answer timeout, cyclic delay and
// area sizes and without write-on-change.
SimSetup readSimSetup(const DeviceImage& image);

// What the simulator runs for a configuration: the configuration read once (loadConfiguration),
// built into the image the gateway would load and read back from its bytes, each request with
// the Mnemonic of its row. Refused as the build refuses.
Expected<SimSetup, Error> simSetupOf(const ActiveConfiguration& configuration, const MessageTable& messages);

// "10.1.2.3"
QString slaveAddressText(std::uint32_t ip);
// The slaves the requests name, "A.B.C.D:PORT" (as a substitution names them), each once, in
// the order of their first request.
QStringList slavesOf(const SimSetup& setup);

} // namespace marvex
