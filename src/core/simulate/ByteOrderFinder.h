#pragma once
// The byte-order finder: bytes of the simulator's input area read as every number type in every
// word order and as text, side by side, so that the engineer finds the reading that agrees with
// the slave's own display, and the signal one of those readings stands for.
//
// A selection is a run of bytes of the input area. It is read when it lies in the registers of
// one read request and takes whole registers from the first byte of one of them: byte
// Position + 2k of the request is the first byte of its register k, the one at its address + k
// (AreaPlace.h). The selected bytes become the bytes the slave holds through the request's Swap
// (heldBytesOf), and every reading of them is SignalCodec's.
//
// The table has a row for each of INT16, UINT16, INT32, UINT32, FLOAT32, INT64 and FLOAT64 and a
// last one for the text, STRING of the selected registers; a column for each word order. A cell
// holds the value's text (nan and inf as such), a dash where the type takes more bytes than the
// selection has, and nothing where the order does not change the value: the 16-bit types are
// read in ABCD only, a text in ABCD (high byte first) and BADC (low byte first) only.
#include "core/signals/Signal.h"
#include "core/signals/SignalCodec.h"
#include "core/simulate/SimulationSetup.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;
class SimulatorTexts;

// The number types of the rows, in order; the text is the row after them.
inline constexpr std::array<DataType, 7> kFinderTypes = {
    DataType::Int16,   DataType::UInt16, DataType::Int32,   DataType::UInt32,
    DataType::Float32, DataType::Int64,  DataType::Float64,
};
inline constexpr int kFinderRows = int(kFinderTypes.size()) + 1;
inline constexpr std::array<WordOrder, 4> kFinderOrders = {WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC,
                                                           WordOrder::DCBA};

// A run of bytes of the input area.
struct FinderSelection {
    int first = 0;
    int count = 0;
};

// The run the selected bytes make (in any order, each once or more), or why they make none: no
// byte, or bytes with a gap between them.
Result<FinderSelection> finderSelectionOf(std::vector<int> bytes, const MessageTable& messages);

// Where a selection lies: the request that fills it and the registers it takes.
struct FinderCarrier {
    int request = -1; // its index in SimSetup::requests
    int address = 0;  // the register at the selection's first byte
    int registers = 0;
    FinderSelection selection;
};

// The read request of registers that fills every byte of the selection, from the first byte of
// one of its registers, whole registers; or why there is none: an odd number of bytes, a byte
// no read request fills, bytes that more than one request fills, status bits, a start at the
// second byte of a register. The texts name the requests as the simulator does.
Result<FinderCarrier> finderCarrierOf(const SimSetup& setup, FinderSelection selection, const SimulatorTexts& texts,
                                      const MessageTable& messages);

struct FinderCell {
    enum class State { Value, DoesNotFit, OrderDoesNotApply };
    State state = State::OrderDoesNotApply;
    SignalType type;
    WordOrder order = WordOrder::ABCD;
    QString text; // the value's text; a dash where it does not fit; empty where the order does not apply
};

struct FinderTable {
    QByteArray held; // the selected bytes as the slave holds them
    std::array<std::array<FinderCell, kFinderOrders.size()>, kFinderRows> cells;
};

// The readings of the carrier's bytes of the input area.
FinderTable finderTable(const SimSetup& setup, const FinderCarrier& carrier, const QByteArray& input,
                        const MessageTable& messages);

// The name proposed for a signal of the carrier: the Mnemonic of its request's row and the
// address ("TEMP_100"), or the table's short name and the address ("HR100") for a row
// without one.
QString proposedSignalName(const SimSetup& setup, const FinderCarrier& carrier);

// The signal a cell stands for: the name, the read list, the request's slave, port, unit and
// table, the carrier's first address, the cell's type and order, scale 1 and offset 0; read
// through signalOf, so refused with every fault of its fields.
Result<Signal> finderSignal(const SimSetup& setup, const FinderCarrier& carrier, const FinderCell& cell,
                            const QString& name, const MessageTable& messages);

// Adds the signal at the end of the configuration's signals.xml, written in one step. Refused,
// with the file as it was: a file that cannot be read, a name an earlier signal has (letter case
// aside), request lists of the configuration that fail their checks, a signal those requests do
// not carry whole (the configuration's check would refuse it or warn), a file that cannot be
// written.
Result<> addSignal(const ActiveConfiguration& configuration, const Signal& signal, const MessageTable& messages);

} // namespace marvex
