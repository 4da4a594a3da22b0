/*
 * Turns stored field bytes into numbers and text; an address becomes one number with its first
 * octet on top, whichever byte order it was stored in.
 */
#include "core/image/ImageEncoding.h"

namespace marvex::image {

QString dottedIp(std::uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

std::uint32_t getField(const unsigned char* base, const FieldLayout& field)
{
    const unsigned char* at = base + field.offset;
    // The first octet lies at the lowest address here, so a little-endian read would reverse it.
    if (field.encoding == Encoding::IpOctets)
        return ipNumber(at[0], at[1], at[2], at[3]);
    return getLittleEndian(at, field.width);
}

QString fieldText(const FieldLayout& field, std::uint32_t value)
{
    return field.encoding == Encoding::Number ? QString::number(value) : dottedIp(value);
}

std::uint32_t byteSum(const unsigned char* bytes, int count)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return sum;
}

} // namespace marvex::image
