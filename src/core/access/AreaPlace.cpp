/*
 * Turns a request's place in its PROFIBUS area into concrete bytes and bits. put() and take() step
 * through the points with the same arithmetic, so one finds a value where the other left it, while
 * byteSpan() and bitsUsedIn() tell which bytes and bits those points cover. No method changes the
 * place itself.
 */
#include "core/access/AreaPlace.h"

#include "core/access/ModbusRequest.h"

namespace marvex {

int AreaPlace::byteSpan() const
{
    // Without this, zero status bits from bit 0 would span one byte, as -1 / 8 truncates to 0.
    if (points <= 0)
        return 0;
    return int(rowExtentOf(bits, position, points, startBit).lastByte) - position + 1;
}

std::uint8_t AreaPlace::bitsUsedIn(int byteIndex) const
{
    const int offset = byteIndex - position;
    if (offset < 0 || offset >= byteSpan())
        return 0;
    if (!bits)
        return 0xFF;
    // With startBit 3 and 7 points, the first byte gives 0xF8 and the second 0x03.
    std::uint8_t mask = 0;
    for (int b = 0; b < 8; ++b) {
        const int k = offset * 8 + b - startBit;
        if (k >= 0 && k < points)
            mask |= std::uint8_t(1u << b);
    }
    return mask;
}

void AreaPlace::put(QByteArray& area, const QList<quint16>& values) const
{
    const qsizetype size = area.size();
    for (qsizetype k = 0; k < qsizetype(points) && k < values.size(); ++k) {
        if (bits) {
            const qsizetype at = position + (startBit + k) / 8;
            // Later bits lie no lower, so the loop can end here.
            if (at >= size)
                return;
            const char bit = char(1u << ((startBit + k) % 8));
            area[at] = char(values[k] ? (area[at] | bit) : (area[at] & ~bit));
        } else {
            // 0x1234 is stored as 12 34, or with swap as 34 12. Each byte is tested separately, so
            // a register cut by the area's end still gets its first byte.
            const char high = char(values[k] >> 8);
            const char low = char(values[k] & 0xFF);
            const qsizetype at = position + 2 * k;
            if (at < size)
                area[at] = swap ? low : high;
            if (at + 1 < size)
                area[at + 1] = swap ? high : low;
        }
    }
}

QList<quint16> AreaPlace::take(const QByteArray& area) const
{
    const qsizetype size = area.size();
    auto byteAt = [&](qsizetype at) { return at < size ? quint8(area[at]) : quint8(0); };
    QList<quint16> values;
    values.reserve(points > 0 ? points : 0);
    for (qsizetype k = 0; k < qsizetype(points); ++k) {
        if (bits) {
            values << quint16((byteAt(position + (startBit + k) / 8) >> ((startBit + k) % 8)) & 1);
        } else {
            const quint8 first = byteAt(position + 2 * k);
            const quint8 second = byteAt(position + 2 * k + 1);
            values << (swap ? quint16(second << 8 | first) : quint16(first << 8 | second));
        }
    }
    return values;
}

} // namespace marvex
