#pragma once
// Decoding a bank.bin of either layout into readable text, so that an image can be audited
// or two images compared line by line.
#include "core/image/USaveBincc.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace marvex {

// The layout of an image file, told by its bytes:
// - exactly 34816 bytes: the current layout (no older image can have that length, since
//   34816 - 8 and 34816 - 36 are no multiples of 9);
// - otherwise the older layout when the first word is 8, the second word is 8 + 9 x n and
//   the file ends there, or 28 bytes later with a parameter block whose read and write
//   counts add up to n;
// - anything else is no device image (nullopt), as is anything longer than the device's
//   buffer of 65536 bytes.
std::optional<DeviceImage::Layout> detectImageLayout(const QByteArray& bytes);

struct ImageDescription {
    QString text;              // the decoded image, one field or request per line
    bool checksumRight = true; // current layout: the stored checksum matches the block
};

// The decoded image; fails, saying why, when the bytes are no device image of either layout.
Result<ImageDescription> describeDeviceImage(const QByteArray& bytes);

} // namespace marvex
