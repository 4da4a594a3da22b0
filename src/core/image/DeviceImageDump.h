#pragma once
// Decoding a bank.bin of either layout into readable text, so that an image can be audited
// or two images compared line by line.
#include "core/image/USaveBincc.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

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

// An image decoded into named records of named fields, the form the dump prints and the
// diff of two images compares.
struct DecodedField {
    QString name;  // the field's name, as the layout tables give it ("poll_time_ms")
    QString value; // as the dump shows it: decimal, or dotted for an address
    QString note;  // what the value means ("read holding registers"); empty when nothing
};
struct DecodedRecord {
    // How the dump prints the record: one line "NAME: field=value (note) ..." (a request),
    // a heading "NAME:" with a line "  field: value" per field (a block), or the field lines
    // alone, without heading and indent (the older layout's header).
    enum Style { Line, Block, Bare };
    QString name; // unique in its image: "record 3", "general block", "read entry 0", "header"
    Style style = Line;
    std::vector<DecodedField> fields;
};
struct DecodedImage {
    DeviceImage::Layout layout = DeviceImage::Layout::Current;
    QString head; // the lines before the records: the layout and its length, the requests in use
    std::vector<DecodedRecord> records;
    QString tail;              // the lines after them: the checks of the fixed values, the other bytes, the checksum
    bool checksumRight = true; // current layout: the stored checksum matches the block
};

// The decoded image; fails, saying why, when the bytes are no device image of either layout.
Result<DecodedImage> decodeDeviceImage(const QByteArray& bytes, const MessageTable& messages);

// The dump's text of a decoded image: head, records, tail.
QString decodedImageText(const DecodedImage& image);

struct ImageDescription {
    QString text;              // the decoded image, one field or request per line
    bool checksumRight = true; // current layout: the stored checksum matches the block
};

// The decoded image; fails, saying why, when the bytes are no device image of either layout.
Result<ImageDescription> describeDeviceImage(const QByteArray& bytes, const MessageTable& messages);

} // namespace marvex
