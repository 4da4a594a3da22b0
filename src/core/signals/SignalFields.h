#pragma once
// A signal as texts, one per field: the attributes of signals.xml and the columns of the CSV
// form are the same fields with the same texts, read and written here. Reading gives the
// typed Signal or every fault, each naming its field.
#include "core/signals/Signal.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;

// The fields in the order the CSV header and the file's attributes give them.
enum class SignalField : int {
    Name,
    List,
    Slave,
    Unit,
    Table,
    Address,
    Type,
    Bit,
    Order,
    Scale,
    Offset,
    Units,
    Description,
};
inline constexpr int kSignalFieldCount = 13;

// "Name", "List", ..., "Description"
const char* signalFieldName(SignalField field);
// The field a name gives, in any letter case, blanks at both ends passed over.
std::optional<SignalField> signalFieldOf(const QString& name);
// Whether a signal may leave the field out: Bit, Order, Scale and Offset then take their
// defaults, Units and Description are empty.
bool signalFieldOptional(SignalField field);

// "read" or "write"
const char* signalListName(SdoList list);

// The slave as the field holds it: "A.B.C.D", with ":PORT" after it unless the port is 502.
QString signalSlaveText(const Signal& signal);
// A slave's text read: "A.B.C.D" (port 502) or "A.B.C.D:PORT" (1..65535), decimal digits only;
// nullopt for any other text. portGiven tells whether the text named the port.
struct SlaveValue {
    Ipv4Address address;
    int port = kDefaultTcpPort;
    bool portGiven = false;
};
std::optional<SlaveValue> slaveOf(const QString& text);
// A unit's text read: decimal digits only, 0 to 255; nullopt for any other text.
std::optional<int> signalUnitOf(const QString& text);
// A scale or offset in the shortest C-locale form that reads back as the same number.
QString signalNumberText(double value);

using SignalTexts = std::array<std::optional<QString>, kSignalFieldCount>;

// Every field's text; Bit empty when the signal has none.
std::array<QString, kSignalFieldCount> signalTexts(const Signal& signal);

struct SignalFault {
    SignalField field;
    QString text; // what is wrong, from the message table
};

// The signal the texts give (nullopt or empty: the field is not given), or every fault: a
// required field missing, a value of the wrong form or range, a bit where none belongs or
// missing where one does, a type the table cannot hold, a scale of 0, registers past 65535.
Expected<Signal, std::vector<SignalFault>> signalOf(const SignalTexts& texts, const MessageTable& messages);

// For each signal whose name an earlier one has, the index of the earlier one; nullopt for the
// others.
std::vector<std::optional<std::size_t>> earlierSameName(const SignalList& signalList);

} // namespace marvex
