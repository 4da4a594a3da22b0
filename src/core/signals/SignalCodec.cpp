/*
 * Turns the register or bit bytes of a signal into a typed value and back, and scales raw numbers
 * to engineering values and back. Decoding and encoding first check the coding, then part ways for
 * BOOL, STRING and numbers; numbers pass through big-endian bytes, which are put in the word order
 * as a last step or brought out of it as a first. A value the type cannot hold is refused with a
 * message, not clamped. Both directions must treat byte order alike, or a written value would not
 * read back the same. No state is kept between calls.
 */
#include "core/signals/SignalCodec.h"

#include "core/lang/MessageTable.h"
#include "core/access/AreaPlace.h"

#include <QList>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace marvex {

namespace {

constexpr int kRegisterBits = 16;
constexpr int kByteBits = 8;

bool isBool(const SignalCoding& coding)
{
    return coding.type.type == DataType::Bool;
}

// The value's bytes, most significant first, as the word order puts them, or back: the order
// is its own inverse.
QByteArray reordered(const QByteArray& bytes, WordOrder order)
{
    const qsizetype words = bytes.size() / 2;
    QByteArray out(bytes.size(), '\0');
    for (qsizetype w = 0; w < words; ++w) {
        // Bytes A B C D become C D A B with the low word first, B A D C with the low byte first,
        // and D C B A with both.
        const qsizetype from = 2 * (lowWordFirst(order) ? words - 1 - w : w);
        const bool exchange = lowByteFirst(order);
        out[2 * w] = bytes[from + (exchange ? 1 : 0)];
        out[2 * w + 1] = bytes[from + (exchange ? 0 : 1)];
    }
    return out;
}

std::uint64_t bigEndianOf(const QByteArray& bytes)
{
    std::uint64_t value = 0;
    // The cast to quint8 keeps a byte of 0x80 or more from being sign-extended over the bytes
    // already gathered.
    for (const char b : bytes)
        value = value << kByteBits | quint8(b);
    return value;
}

// Keeps just the lowest count bytes of value. That is how a negative number gets its width: -2
// arrives as 0xFFFFFFFFFFFFFFFE and leaves as FF FE for count 2.
QByteArray bigEndianBytes(std::uint64_t value, int count)
{
    QByteArray bytes(count, '\0');
    for (int n = count - 1; n >= 0; --n, value >>= kByteBits)
        bytes[n] = char(value & 0xFF);
    return bytes;
}

bool isSigned(DataType type)
{
    return type == DataType::Int16 || type == DataType::Int32 || type == DataType::Int64;
}

bool isFloat(DataType type)
{
    return type == DataType::Float32 || type == DataType::Float64;
}

// The least and greatest value of an integer type (or BOOL).
struct IntegerRange {
    std::int64_t least = 0;
    std::uint64_t greatest = 0;
};

IntegerRange rangeOf(const SignalType& type)
{
    if (type.type == DataType::Bool)
        return {0, 1};
    const int bits = kRegisterBits * type.registers();
    // 64 bits are a case of their own, because 1 << 63 does not fit the signed type and a shift by
    // 64 is undefined. 16 signed bits give -32768 to 32767.
    if (isSigned(type.type))
        return {bits == 64 ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t(1) << (bits - 1)),
                (std::uint64_t(1) << (bits - 1)) - 1};
    return {0, bits == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t(1) << bits) - 1};
}

QString rangeText(std::int64_t n)
{
    return QString::number(n);
}
QString rangeText(std::uint64_t n)
{
    return QString::number(n);
}

// A number as a value may hold it, for the checks of encodeSignal.
struct Number {
    // The kind says which of s, u and d holds the number; the other two stay 0.
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double d = 0;
};

// The whole number a type holds for `n`, as the bits of its two's complement (or the value
// itself), or the reason it holds none.
Result<std::uint64_t> integerOf(const Number& n, const SignalType& type, const QString& text,
                                const MessageTable& messages)
{
    const IntegerRange range = rangeOf(type);
    const QString typeName = signalTypeName(type);
    auto outside = [&] {
        const QString least = rangeText(range.least);
        const QString greatest = rangeText(range.greatest);
        if (type.type == DataType::Bool)
            return fail(messages.msg(Msg::SignalBoolNotBit).arg(text));
        return fail(messages.msg(Msg::SignalValueOutOfRange).arg(text, typeName, least, greatest));
    };
    switch (n.kind) {
    case Number::Signed:
        // The sign is tested before the cast, since a negative number would turn into a huge
        // unsigned one. For an unsigned type, least is 0 and refuses every negative number.
        if (n.s < range.least || (n.s > 0 && std::uint64_t(n.s) > range.greatest))
            return outside();
        return std::uint64_t(n.s);
    case Number::Unsigned:
        if (n.u > range.greatest)
            return outside();
        return n.u;
    case Number::Real: break;
    }
    // NaN and fractions stop here. An infinity goes on to the comparisons below, so it is reported
    // as out of range, not as a number that is not whole.
    if (std::isnan(n.d) || (std::isfinite(n.d) && n.d != std::trunc(n.d))) {
        if (type.type == DataType::Bool)
            return fail(messages.msg(Msg::SignalBoolNotBit).arg(text));
        return fail(messages.msg(Msg::SignalValueNotWhole).arg(text, typeName));
    }
    // 2^63 and 2^64 are exact doubles; every whole double below them converts exactly.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (n.d < 0) {
        // Compared before the cast, because converting a double outside the target's range is
        // undefined. -2^63 itself still fits.
        if (n.d < -kTwo63)
            return outside();
        return integerOf({Number::Signed, std::int64_t(n.d), 0, 0}, type, text, messages);
    }
    if (n.d >= 2 * kTwo63)
        return outside();
    // The number is now an integer kind, so this second call ends in the switch and checks the
    // type's own range.
    return integerOf({Number::Unsigned, 0, std::uint64_t(n.d), 0}, type, text, messages);
}

QByteArray floatBytes(double value, DataType type)
{
    if (type == DataType::Float32)
        return bigEndianBytes(std::bit_cast<std::uint32_t>(float(value)), 4);
    return bigEndianBytes(std::bit_cast<std::uint64_t>(value), 8);
}

// The bytes of a number type for the number, in the word order.
Result<QByteArray> numberBytes(const Number& n, const SignalCoding& coding, const QString& text,
                               const MessageTable& messages)
{
    const SignalType& type = coding.type;
    if (isFloat(type.type)) {
        double value = n.d;
        if (n.kind == Number::Signed)
            value = double(n.s);
        else if (n.kind == Number::Unsigned)
            value = double(n.u);
        // Infinities and NaN skip this test and are encoded as such; a finite number beyond the
        // greatest float is refused, not turned into an infinity.
        if (type.type == DataType::Float32 && std::isfinite(value)
            && std::fabs(value) > double(std::numeric_limits<float>::max())) {
            const QString greatest = signalValueText(double(std::numeric_limits<float>::max()), type);
            return fail(messages.msg(Msg::SignalValueOutOfRange)
                            .arg(text, signalTypeName(type), QLatin1Char('-') + greatest, greatest));
        }
        return reordered(floatBytes(value, type.type), coding.order);
    }
    const Result<std::uint64_t> bits = integerOf(n, type, text, messages);
    if (!bits)
        return fail(bits.error());
    const int count = 2 * type.registers();
    const QByteArray bytes = bigEndianBytes(*bits, count);
    // A single register is left high byte first whatever the word order says; decodeSignal makes
    // the same exception, and the two must stay alike.
    return count == 2 ? bytes : reordered(bytes, coding.order);
}

Result<QByteArray> textBytes(const QString& text, const SignalCoding& coding, const MessageTable& messages)
{
    // Each register holds two characters, so a length of 4 takes texts of up to 8.
    const int most = 2 * coding.type.length;
    const QString typeName = signalTypeName(coding.type);
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].unicode() > 0xFF) {
            // A character outside the BMP is named whole.
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
            return fail(messages.msg(Msg::SignalTextNotOneByte).arg(text, text.mid(at, length)));
        }
        // A NUL ends the text in decodeText, so whatever follows it would be lost on reading back.
        if (text[at].unicode() == 0)
            return fail(messages.msg(Msg::SignalTextHoldsNul).arg(text));
    }
    if (text.size() > most)
        return fail(messages.msg(Msg::SignalTextTooLong).arg(text).arg(text.size()).arg(typeName).arg(most));
    QByteArray bytes = text.toLatin1();
    // A shorter text is filled up with NULs: "AB" in two registers is 41 42 00 00. A text that
    // fills the registers gets no NUL at its end, which decodeText allows for.
    bytes.append(most - bytes.size(), '\0');
    // For text just the byte order within a register counts, not the order of the words.
    // decodeText undoes the exchange with the same call, so areaBytesOf with swap has to be its
    // own inverse.
    return lowByteFirst(coding.order) ? areaBytesOf(bytes, true) : bytes;
}

QString decodeText(const QByteArray& bytes, WordOrder order)
{
    const QByteArray chars = lowByteFirst(order) ? areaBytesOf(bytes, true) : bytes;
    const qsizetype end = chars.indexOf('\0');
    return QString::fromLatin1(end < 0 ? chars : chars.left(end));
}

// Where a BOOL's bit lies in the held bytes: the byte and the bit in it.
struct BitPlace {
    int byte = 0;
    int bit = 0;
};

BitPlace bitPlaceOf(const SignalCoding& coding)
{
    if (isBitTable(coding.table))
        return {0, coding.bit};
    // A register's bit 0..7 lies in its second byte, 8..15 in its first.
    return {coding.bit < kByteBits ? 1 : 0, coding.bit % kByteBits};
}

// The reason the coding cannot be used, or none.
Result<> checkCoding(const SignalCoding& coding, const MessageTable& messages)
{
    if (isBitTable(coding.table) && !isBool(coding))
        return fail(messages.msg(Msg::SignalBitTableNeedsBool).arg(signalTypeName(coding.type)));
    if (isBool(coding)) {
        // In a bit table the held value is one byte, so bits 0 to 7 are allowed; in a register it
        // is 0 to 15. bitPlaceOf relies on this check to stay inside the bytes.
        const int highest = (isBitTable(coding.table) ? kByteBits : kRegisterBits) - 1;
        if (coding.bit < 0 || coding.bit > highest)
            return fail(messages.msg(Msg::SignalBitOutOfRange).arg(coding.bit).arg(highest));
    }
    return {};
}

Result<> checkScaling(double scale, double offset, const MessageTable& messages)
{
    // A scale of 0 would make rawOfEngineering divide by zero. engineeringValue refuses it too, so
    // that a scaling is accepted in both directions or in neither.
    if (!std::isfinite(scale) || scale == 0)
        return fail(messages.msg(Msg::SignalScaleRefused).arg(numberText(scale)));
    if (!std::isfinite(offset))
        return fail(messages.msg(Msg::SignalOffsetRefused).arg(numberText(offset)));
    return {};
}

template <typename Number>
QString shortestText(Number value)
{
    // 64 characters are ample for the shortest form of a float or double, which reads back as the
    // same number. The text has a decimal point whatever the locale.
    char text[64];
    const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
    return QString::fromLatin1(text, end.ptr - text);
}

} // namespace

int heldByteCount(const SignalCoding& coding)
{
    if (isBool(coding))
        return isBitTable(coding.table) ? 1 : 2;
    return 2 * coding.type.registers();
}

Result<SignalValue> decodeSignal(const QByteArray& held, const SignalCoding& coding, const MessageTable& messages)
{
    if (const Result<> usable = checkCoding(coding, messages); !usable)
        return fail(usable.error());
    const int count = heldByteCount(coding);
    // More bytes than needed are accepted; those after the first count are ignored.
    if (held.size() < count)
        return fail(messages.msg(Msg::SignalTooFewBytes).arg(signalTypeName(coding.type)).arg(count).arg(held.size()));
    const QByteArray bytes = held.left(count);
    const DataType type = coding.type.type;
    if (type == DataType::Bool) {
        const BitPlace place = bitPlaceOf(coding);
        return SignalValue(bool((quint8(bytes[place.byte]) >> place.bit) & 1));
    }
    if (type == DataType::String)
        return SignalValue(decodeText(bytes, coding.order));
    // With the low word first, the held bytes 00 00 41 48 are put back to 41 48 00 00, which is
    // 12.5 as a FLOAT32.
    const std::uint64_t bits = bigEndianOf(count == 2 ? bytes : reordered(bytes, coding.order));
    switch (type) {
    case DataType::Float32: return SignalValue(double(std::bit_cast<float>(std::uint32_t(bits))));
    case DataType::Float64: return SignalValue(std::bit_cast<double>(bits));
    // Narrowing to the type's own width and then widening carries the sign along: FF FE gives -2,
    // not 65534. The unsigned types need no such step and take the default.
    case DataType::Int16: return SignalValue(std::int64_t(std::int16_t(bits)));
    case DataType::Int32: return SignalValue(std::int64_t(std::int32_t(bits)));
    case DataType::Int64: return SignalValue(std::int64_t(bits));
    default: return SignalValue(bits);
    }
}

Result<QByteArray> encodeSignal(const SignalValue& raw, const SignalCoding& coding, const MessageTable& messages,
                                const QByteArray& held)
{
    if (const Result<> usable = checkCoding(coding, messages); !usable)
        return fail(usable.error());
    const QString typeName = signalTypeName(coding.type);
    const QString text = signalValueText(raw, coding.type);
    // Text and numbers are not converted into each other: "12" is refused for a number type, and
    // 12 for a STRING.
    if (const QString* s = std::get_if<QString>(&raw)) {
        if (coding.type.type != DataType::String)
            return fail(messages.msg(Msg::SignalTextNotNumber).arg(typeName, *s));
        return textBytes(*s, coding, messages);
    }
    if (coding.type.type == DataType::String)
        return fail(messages.msg(Msg::SignalNumberNotText).arg(typeName, text));
    Number n;
    // A bool counts as 1 or 0, so a number type accepts it as well.
    if (const bool* b = std::get_if<bool>(&raw))
        n = {Number::Signed, *b ? 1 : 0, 0, 0};
    else if (const std::int64_t* s = std::get_if<std::int64_t>(&raw))
        n = {Number::Signed, *s, 0, 0};
    else if (const std::uint64_t* u = std::get_if<std::uint64_t>(&raw))
        n = {Number::Unsigned, 0, *u, 0};
    else
        n = {Number::Real, 0, 0, std::get<double>(raw)};
    if (!isBool(coding))
        return numberBytes(n, coding, text, messages);
    // A number may set a BOOL too, provided that it is exactly 0 or 1.
    const Result<std::uint64_t> bit = integerOf(n, coding.type, text, messages);
    if (!bit)
        return fail(bit.error());
    // The other bits of the register are taken from held, so the caller has to pass the present
    // content to keep them; missing bytes count as 0. Setting bit 10 on held 00 01 uses mask 04 in
    // byte 0 and gives 04 01.
    QByteArray bytes = held.left(heldByteCount(coding));
    bytes.append(heldByteCount(coding) - bytes.size(), '\0');
    const BitPlace place = bitPlaceOf(coding);
    const char mask = char(1u << place.bit);
    bytes[place.byte] = char(*bit ? (bytes[place.byte] | mask) : (bytes[place.byte] & ~mask));
    return bytes;
}

Result<double> engineeringValue(const SignalValue& raw, double scale, double offset, const MessageTable& messages)
{
    if (const Result<> scaling = checkScaling(scale, offset, messages); !scaling)
        return fail(scaling.error());
    double value = 0;
    if (const bool* b = std::get_if<bool>(&raw))
        value = *b ? 1 : 0;
    else if (const std::int64_t* s = std::get_if<std::int64_t>(&raw))
        value = double(*s);
    else if (const std::uint64_t* u = std::get_if<std::uint64_t>(&raw))
        value = double(*u);
    else if (const double* d = std::get_if<double>(&raw))
        value = *d;
    else
        return fail(messages.msg(Msg::SignalTextNoEngineering).arg(QLatin1String("STRING")));
    // A raw 250 with scale 0.1 and offset -40 gives -15. 64-bit integers beyond 2^53 may have been
    // rounded when they became a double.
    return value * scale + offset;
}

Result<SignalValue> rawOfEngineering(double value, const SignalType& type, double scale, double offset,
                                     const MessageTable& messages)
{
    if (const Result<> scaling = checkScaling(scale, offset, messages); !scaling)
        return fail(scaling.error());
    if (type.type == DataType::String)
        return fail(messages.msg(Msg::SignalTextNoEngineering).arg(signalTypeName(type)));
    double raw = (value - offset) / scale;
    if (isFloat(type.type)) {
        // The encoding serves as a range check and its bytes are dropped, so table, order and bit
        // can be any that checkCoding accepts.
        const SignalCoding coding{ModbusTable::HoldingRegister, type, WordOrder::ABCD, 0};
        if (const Result<QByteArray> held = encodeSignal(raw, coding, messages); !held)
            return fail(held.error());
        // Rounded to a float here, so that the caller sees the value the registers can really
        // hold.
        return SignalValue(type.type == DataType::Float32 ? double(float(raw)) : raw);
    }
    // The division seldom gives an exact whole number, and integerOf would refuse the remainder.
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    raw = std::round(raw);
    const Number n{Number::Real, 0, 0, raw};
    const Result<std::uint64_t> bits = integerOf(n, type, numberText(raw), messages);
    if (!bits)
        return fail(bits.error());
    if (type.type == DataType::Bool)
        return SignalValue(*bits != 0);
    if (isSigned(type.type))
        return SignalValue(std::int64_t(*bits));
    return SignalValue(*bits);
}

QString numberText(double value)
{
    // Every NaN is one text, whatever its sign and payload.
    if (std::isnan(value))
        return QStringLiteral("nan");
    return shortestText(value);
}

QString signalValueText(const SignalValue& value, const SignalType& type)
{
    if (const bool* b = std::get_if<bool>(&value))
        return QLatin1String(*b ? "true" : "false");
    if (const std::int64_t* s = std::get_if<std::int64_t>(&value))
        return QString::number(*s);
    if (const std::uint64_t* u = std::get_if<std::uint64_t>(&value))
        return QString::number(*u);
    if (const double* d = std::get_if<double>(&value)) {
        // A FLOAT32 value is a float: its shortest text is that of the float.
        if (type.type == DataType::Float32 && double(float(*d)) == *d)
            return shortestText(float(*d));
        return numberText(*d);
    }
    return std::get<QString>(value);
}

QByteArray areaBytesOf(const QByteArray& held, bool swap)
{
    AreaPlace place;
    place.points = int(held.size() / 2);
    place.swap = swap;
    QList<quint16> registers;
    for (qsizetype at = 0; at + 1 < held.size(); at += 2)
        registers << quint16(quint8(held[at]) << kByteBits | quint8(held[at + 1]));
    // A lone last byte forms no register; area has it because it starts as a copy of held.
    QByteArray area = held;
    place.put(area, registers);
    return area;
}

QByteArray heldBytesOf(const QByteArray& area, bool swap)
{
    AreaPlace place;
    place.points = int(area.size() / 2);
    place.swap = swap;
    QByteArray held = area;
    qsizetype at = 0;
    // The values come back in register order and are written high byte first, the form in which
    // areaBytesOf reads them.
    for (const quint16 value : place.take(area)) {
        held[at++] = char(value >> kByteBits);
        held[at++] = char(value & 0xFF);
    }
    return held;
}

} // namespace marvex
