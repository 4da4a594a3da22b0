#pragma once
// Where a signal lies: the request that carries it and its bytes and bits in the PROFIBUS
// area of its list, and the checks of a configuration's signals.
//
// A signal is carried by the first enabled request of its list that asks the same slave
// (address, port, unit) for the same table (coils: Coil Status, discrete inputs: Input Status,
// holding and input registers: the register types) and whose addresses hold all its registers
// or its bit. Where no one request holds them all, the requests that hold some of them tear it
// (torn, refused): a value the PLC can only read in part is never a value. That holds for one
// request that reads its first registers and stops short as much as for two that each hold a
// part. Where no request holds any of them, it is not carried: a warning, the configuration
// still passes.
//
// Its place follows the gateway's copy of a request: register k of a request lies at
// Position + 2k, high byte first, the two bytes exchanged when the request's Swap is on; bit k
// of a coil or discrete input request at bit (Start Bit + k) mod 8 of byte
// Position + (Start Bit + k) div 8. So a BOOL of register bit b lies in the register's first
// byte when b is 8..15 and Swap is off, or b is 0..7 and Swap is on, else in its second byte,
// at bit b mod 8.
#include "core/access/Configuration.h"
#include "core/signals/Signal.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;

enum class SignalState { Carried, NotCarried, Torn };
// "carried", "not-carried", "torn"
const char* signalStateName(SignalState state);

struct SignalPlace {
    SignalState state = SignalState::NotCarried;
    // Carried: the row of the request that carries it; torn: the rows that hold part of it.
    std::vector<int> rows;
    // Carried: the first byte of its value in the area (for a BOOL the byte that holds it);
    // -1 otherwise.
    int byte = -1;
    // A carried BOOL: its bit in that byte, 0..7.
    std::optional<int> areaBit;
    // Carried: the area byte of each byte of its registers in the order the slave sends them
    // (the high byte of its first register first); a BOOL: its one byte.
    std::vector<int> bytes;
    bool operator==(const SignalPlace&) const = default;
};

// The request type that reads or writes the table: Coil Status for coils, Input Status for
// discrete inputs, the register type of the same name for registers.
RequestType requestTypeOfTable(ModbusTable table);
// The registers (or, in a coil or discrete input table, the one bit) a signal takes.
int signalWidth(const Signal& signal);
// Where the signal lies among the requests of its list (Configuration::requests).
SignalPlace placeSignal(const Signal& signal, const std::vector<ModbusRequest>& requests);
SignalPlace placeSignal(const Signal& signal, const Configuration& configuration);

// The signal's address as the PLCopen file writes it with both base addresses 0: %IX7.3 for a
// BOOL, %IW3 for a value that starts at an even byte, %IB7 at an odd one (%Q in the output
// area); empty when it is not carried.
QString signalPlcAddress(const Signal& signal, const SignalPlace& place);

struct SignalCheck {
    QStringList refusals; // each refuses the configuration
    QStringList warnings; // reported, the configuration passes
};

// The places of the signals in order (torn refuses, not carried warns). A signal's own fields
// were checked where its texts were read (signalOf, with the names used twice: loadSignals and
// the CSV import), so a SignalList holds valid signals only.
SignalCheck checkSignals(const SignalList& signalList, const Configuration& configuration,
                         const MessageTable& messages);
// The same on lists as Set Access shows them, once they pass their row checks: the requests of
// readRequestList of each.
SignalCheck checkSignals(const SignalList& signalList, const RequestTable& read, const RequestTable& write,
                         const AccessParameters& params, const MessageTable& messages);

// What marvex-cli signals list --json prints: {"signals": [...]}, each signal with its fields,
// its place and its state.
QJsonObject signalsJson(const SignalList& signalList, const Configuration& configuration);

} // namespace marvex
