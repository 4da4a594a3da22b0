#pragma once
// Byte-level helpers of the device image: little-endian integers, IPv4 addresses in the two
// byte orders the gateway uses, fields described by tables, and the byte sum of the checksum.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace marvex::image {

// How a field's value is laid out in its bytes.
enum class Encoding {
    Number,   // 1, 2 or 4 bytes, least significant byte first
    IpNumber, // an IPv4 address as the number a x 2^24 + b x 2^16 + c x 2^8 + d, least significant byte first
    IpOctets, // an IPv4 address a.b.c.d as four bytes, first octet first
};

// One field of a record or block: its name (as the dump shows it), where it lies inside its
// record or block, and how wide it is. Values wider than the field keep their low-order bits.
struct FieldLayout {
    const char* name;
    int offset;
    int width;
    Encoding encoding = Encoding::Number;
};

// A field that always holds the same value.
struct FixedField {
    int offset;
    int width;
    std::uint32_t value;
};

inline void putLittleEndian(unsigned char* at, int width, std::uint32_t value)
{
    for (int i = 0; i < width; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint32_t getLittleEndian(const unsigned char* at, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint32_t(at[i]) << (8 * i);
    return value;
}

// The address a.b.c.d as one number; each octet keeps its low 8 bits.
inline std::uint32_t ipNumber(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d)
{
    return (std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(b & 0xFF) << 16) | (std::uint32_t(c & 0xFF) << 8)
           | std::uint32_t(d & 0xFF);
}

QString dottedIp(std::uint32_t ip);

inline void putField(unsigned char* base, const FieldLayout& field, std::uint32_t value)
{
    unsigned char* at = base + field.offset;
    if (field.encoding == Encoding::IpOctets) {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    } else {
        putLittleEndian(at, field.width, value);
    }
}
std::uint32_t getField(const unsigned char* base, const FieldLayout& field);

// The bytes of an image as the field functions take them.
inline const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}
inline unsigned char* bytesOf(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}
// The value as the dump shows it: dotted for addresses, decimal otherwise.
QString fieldText(const FieldLayout& field, std::uint32_t value);

template <std::size_t N>
void putFields(unsigned char* base, const std::array<FieldLayout, N>& fields,
               const std::array<std::uint32_t, N>& values)
{
    for (std::size_t i = 0; i < N; ++i)
        putField(base, fields[i], values[i]);
}

// putField for a field whose place is known at compile time: a few plain stores.
template <int Offset, int Width, Encoding E>
void putFieldAt(unsigned char* base, std::uint32_t value)
{
    unsigned char* at = base + Offset;
    if constexpr (E == Encoding::IpOctets) {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    } else {
        putLittleEndian(at, Width, value);
    }
}

template <const auto& Fields, std::size_t... I>
void putFieldsAt(unsigned char* base, const std::array<std::uint32_t, sizeof...(I)>& values, std::index_sequence<I...>)
{
    (putFieldAt<Fields[I].offset, Fields[I].width, Fields[I].encoding>(base, values[I]), ...);
}

// putFields with the layout table as a template argument (putFields<kRecordFields>(...)),
// for records written many times: each field becomes stores at a fixed offset instead of a
// walk over the table.
template <const auto& Fields>
void putFields(unsigned char* base,
               const std::array<std::uint32_t, std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>>& values)
{
    putFieldsAt<Fields>(base, values, std::make_index_sequence<Fields.size()>{});
}

template <std::size_t N>
std::array<std::uint32_t, N> getFields(const unsigned char* base, const std::array<FieldLayout, N>& fields)
{
    std::array<std::uint32_t, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = getField(base, fields[i]);
    return values;
}

// The unsigned 32-bit sum of the bytes, wrapping at 2^32.
std::uint32_t byteSum(const unsigned char* bytes, int count);

// Compile-time check of a table: every field inside a record of the given size, none
// overlapping another.
template <std::size_t N>
constexpr bool fieldsFit(const std::array<FieldLayout, N>& fields, int size)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].offset < 0 || fields[i].width < 1 || fields[i].width > 4
            || fields[i].offset + fields[i].width > size)
            return false;
        if (fields[i].encoding != Encoding::Number && fields[i].width != 4)
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (fields[i].offset < fields[j].offset + fields[j].width
                && fields[j].offset < fields[i].offset + fields[i].width)
                return false;
        }
    }
    return true;
}

} // namespace marvex::image
