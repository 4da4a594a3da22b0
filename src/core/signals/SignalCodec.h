#pragma once
// The one decoding and encoding of a signal's value: from the bytes a slave holds to the raw value
// of its type and back, the engineering value, the text of a value, and the bytes as they lie in
// the PROFIBUS area.
//
// The bytes a slave holds are those of the registers from the signal's address on, each register
// high byte first as Modbus sends it; for a coil or discrete input they are the bits packed as a
// Modbus answer and the area pack them, bit 0 (the least significant) of the first byte first.
//
// How each type lies in those bytes:
//   BOOL of a register   bit 0..15 of the first register (bit 0 the least significant of the
//                        16-bit value); the word order does not apply.
//   BOOL of a coil or discrete input   bit 0..7 of the first byte.
//   INT16, UINT16        one register, high byte first; the word order does not apply.
//   32- and 64-bit types the bytes of the value, most significant first, put in the word order:
//                        CDAB and DCBA reverse the order of its words (two or four), BADC and
//                        DCBA exchange the two bytes of each word (SignalTypes.h).
//   STRING(n)            n registers, two characters each in the order of the registers, the
//                        first high byte first; BADC and DCBA exchange the two bytes of each
//                        register (a slave that holds text low byte first), ABCD and CDAB keep
//                        them (the words of a text are never reversed). A character is one byte,
//                        U+0000 to U+00FF (Latin-1), so that every byte a slave holds reads and
//                        writes back the same. The text ends at the first NUL; a text shorter
//                        than 2n characters is filled up with NUL.
#include "core/signals/SignalTypes.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace marvex {

class MessageTable;

// The raw value of a type: bool for BOOL, std::int64_t for INT16, INT32 and INT64,
// std::uint64_t for UINT16, UINT32 and UINT64, double for FLOAT32 and FLOAT64 (a FLOAT32 value
// exactly as the float is), QString for STRING.
using SignalValue = std::variant<bool, std::int64_t, std::uint64_t, double, QString>;

// Where a value lies and how it is coded.
struct SignalCoding {
    ModbusTable table = ModbusTable::HoldingRegister;
    SignalType type;
    WordOrder order = WordOrder::ABCD;
    int bit = 0; // BOOL only: 0..15 of a register, 0..7 of a coil or discrete input byte
};

// The bytes the value takes from the signal's address on: 2 per register, 1 for a BOOL of a coil
// or discrete input.
int heldByteCount(const SignalCoding& coding);

// The raw value the bytes hold (bytes past those the value takes are passed over), or the reason
// there is none: too few bytes, a bit outside its range, a type other than BOOL in a coil or
// discrete input.
Result<SignalValue> decodeSignal(const QByteArray& held, const SignalCoding& coding, const MessageTable& messages);

// The bytes the slave must hold for the raw value (heldByteCount of them), or the reason the type
// cannot hold it. A BOOL changes only its bit of `held` (what the slave holds now; missing bytes
// are 0). Any number goes to any number type when the type holds it exactly: false and true are 0
// and 1; an integer type takes a double only when it is a whole number in its range, BOOL only 0
// and 1; FLOAT32 takes a double rounded to the nearest float, refusing finite values beyond the
// largest float; FLOAT32 and FLOAT64 take NaN and the infinities. STRING takes a text only, and a
// number type no text.
Result<QByteArray> encodeSignal(const SignalValue& raw, const SignalCoding& coding, const MessageTable& messages,
                                const QByteArray& held = {});

// The engineering value, raw × scale + offset, for the number types (false and true are 0 and
// 1); refused for a text, a scale of 0 and a scale or offset that is no finite number.
Result<double> engineeringValue(const SignalValue& raw, double scale, double offset, const MessageTable& messages);
// The raw value of the type for an engineering value: (value - offset) / scale, rounded to the
// nearest whole number for the integer types and BOOL (halves away from zero), then taken as
// encodeSignal takes a raw value; refused where the type cannot hold it and as engineeringValue.
Result<SignalValue> rawOfEngineering(double value, const SignalType& type, double scale, double offset,
                                     const MessageTable& messages);

// The text of a value for marvex-cli, JSON and the report, in the C locale: false and true,
// integers in decimal, numbers as the shortest text that reads back as the same double (or, for
// FLOAT32, as the same float): 123.456, 1e+100, nan, inf, -inf; a text as it is.
QString signalValueText(const SignalValue& value, const SignalType& type);
// The shortest text that reads back as the same double, as above.
QString numberText(double value);

// The bytes of registers as they lie in the PROFIBUS area when a request carries them: the same
// bytes with swap off, the two bytes of each register exchanged with swap on (a last odd byte as
// it is). areaBytesOf and heldBytesOf undo each other.
QByteArray areaBytesOf(const QByteArray& held, bool swap);
QByteArray heldBytesOf(const QByteArray& area, bool swap);

} // namespace marvex
