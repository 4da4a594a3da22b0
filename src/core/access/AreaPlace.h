#pragma once
// The data mapping between Modbus values and the PROFIBUS areas: the one place that decides
// which byte and bit a register or status bit occupies, for the simulator and the signals.
//
// Registers: register k occupies the two bytes at position + 2k, high byte first as Modbus
// sends it (PROFIBUS is big-endian too); with swap the two bytes of each register are
// exchanged. Status bits: bit k goes to bit (startBit + k) mod 8 (bit 0 the least
// significant) of the byte at position + (startBit + k) div 8, and only that bit changes.
// Write requests take their registers and bits from the output area the same way. Bytes past
// the end of the area are left out: they are neither written nor read (a value read from there
// is 0).
#include <QByteArray>
#include <QList>
#include <cstdint>

namespace marvex {

// Where one request's data lies in its area.
struct AreaPlace {
    int position = 0;
    int startBit = 0;
    int points = 0;
    bool bits = false; // status bits; registers otherwise
    bool swap = false;

    // Puts the values (registers, or bits as 0 and 1) into the area.
    void put(QByteArray& area, const QList<quint16>& values) const;
    // The values the area holds for the request: points registers, or points bits as 0 and 1.
    QList<quint16> take(const QByteArray& area) const;
    // The first byte and the number of bytes the data touches (a bit run may reach into one
    // byte more than its data bytes).
    int firstByte() const { return position; }
    int byteSpan() const;
    // The bits of byte index (in the area) that the data uses: a mask, 0xFF for registers.
    std::uint8_t bitsUsedIn(int byteIndex) const;
};

} // namespace marvex
