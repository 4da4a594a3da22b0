#include "core/image/DeviceImageDump.h"

#include "core/image/ImageLayout.h"
#include "core/lang/MessageTable.h"
#include "foundation/Files.h"

#include <QStringList>
#include <cstddef>
#include <vector>

namespace marvex {

namespace {

using namespace image;

// Zero gives an empty string, which decodedImageText prints as no note at all. 5 gives "on change,
// swap", and 7 adds "unknown bits" because bit 1 has no name.
QString flagNames(std::uint32_t flags)
{
    QStringList names;
    if (flags & kFlagOnChange)
        names << QStringLiteral("on change");
    if (flags & kFlagSwap)
        names << QStringLiteral("swap");
    if (flags & ~(kFlagOnChange | kFlagSwap))
        names << QStringLiteral("unknown bits");
    return names.join(QStringLiteral(", "));
}

// A record of the fields of a table; explain() may add a note to a value.
template <std::size_t N, typename Explain>
DecodedRecord decodedRecord(const QString& name, DecodedRecord::Style style, const std::array<FieldLayout, N>& fields,
                            const std::array<std::uint32_t, N>& values, Explain explain)
{
    // explain receives the index into the table, which callers compare with enum constants such as
    // R_Function; the order of the enum and of its table must therefore stay the same.
    DecodedRecord record{name, style, {}};
    for (std::size_t i = 0; i < N; ++i)
        record.fields.push_back(
            {QLatin1String(fields[i].name), fieldText(fields[i], values[i]), explain(i, values[i])});
    return record;
}

// The notes stay empty here because decodedImageText prints them only for records of style Line.
template <std::size_t N>
DecodedRecord decodedBlock(const QString& name, DecodedRecord::Style style, const std::array<FieldLayout, N>& fields,
                           const std::array<std::uint32_t, N>& values)
{
    return decodedRecord(name, style, fields, values, [](std::size_t, std::uint32_t) { return QString(); });
}

// Marks the bytes a table names, at base within the image.
template <std::size_t N>
void markFields(std::vector<bool>& named, int base, const std::array<FieldLayout, N>& fields)
{
    // Nothing is checked against the size of the vector: base plus the end of the last field has
    // to lie inside the image.
    for (const FieldLayout& f : fields)
        for (int i = 0; i < f.width; ++i)
            named[std::size_t(base + f.offset + i)] = true;
}

// Bytes that no field names must be zero; says how many are not.
QString otherBytesLine(const QByteArray& bytes, const std::vector<bool>& named)
{
    // Counts all the stray bytes but keeps only the position of the first, as an offset from the
    // start of the file and not of a block.
    int count = 0;
    qsizetype first = -1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!named[std::size_t(i)] && bytes.at(i) != 0) {
            if (first < 0)
                first = i;
            ++count;
        }
    }
    if (count == 0)
        return QStringLiteral("other bytes: all zero\n");
    return QStringLiteral("other bytes: %1 not zero, the first at file offset %2\n").arg(count).arg(first);
}

DecodedImage decodeCurrent(const QByteArray& bytes)
{
    DecodedImage d;
    d.layout = DeviceImage::Layout::Current;
    const unsigned char* in = bytesOf(bytes);
    const unsigned char* block = in + kGeneralBlockOffset;
    // The general block lies behind the records but is read first, since it holds the number of
    // records to show. The fixed offset is within bounds because only images of exactly
    // kCurrentImageSize bytes get here.
    const GeneralValues general = getFields(block, kGeneralFields);
    std::vector<bool> named(std::size_t(bytes.size()), false);

    d.head += QStringLiteral("layout: current (hardware with DIP switch), %1 bytes\n").arg(bytes.size());
    const std::uint32_t inUse = general[G_RequestCount];
    // The minimum is taken while the count is still unsigned: a stored 4294967295 becomes 1024,
    // where converting it to int first would give a negative number and show no records.
    const int shown = int(std::min<std::uint32_t>(inUse, kRecordCount));
    if (inUse > std::uint32_t(kRecordCount))
        d.head += QStringLiteral("requests in use: %1, more than the %2 records; the %2 records are shown\n")
                      .arg(inUse)
                      .arg(kRecordCount);
    else
        d.head += QStringLiteral("requests in use: %1\n").arg(inUse);
    for (int n = 0; n < shown; ++n) {
        const RecordValues r = getFields(in + std::ptrdiff_t(n) * kRecordSize, kRecordFields);
        // Only the records shown are marked. With 3 requests in use, a nonzero byte at offset 96,
        // where record 3 starts, is therefore reported among the other bytes.
        markFields(named, n * kRecordSize, kRecordFields);
        d.records.push_back(decodedRecord(QStringLiteral("record %1").arg(n), DecodedRecord::Line, kRecordFields, r,
                                          [](std::size_t f, std::uint32_t v) {
                                              if (f == R_Function)
                                                  return functionName(v);
                                              if (f == R_Flags)
                                                  return flagNames(v);
                                              return QString();
                                          }));
    }

    d.records.push_back(decodedBlock(QStringLiteral("general block"), DecodedRecord::Block, kGeneralFields, general));
    markFields(named, kGeneralBlockOffset, kGeneralFields);
    QString& t = d.tail;
    QString fixedProblems;
    for (const FixedField& f : kGeneralFixed) {
        // Marked whether or not the value is the expected one, so that a deviation appears once,
        // with the fixed values, and not again among the other bytes.
        for (int i = 0; i < f.width; ++i)
            named[std::size_t(kGeneralBlockOffset + f.offset + i)] = true;
        const std::uint32_t value = getLittleEndian(block + f.offset, f.width);
        if (value != f.value)
            fixedProblems += QStringLiteral("fixed value at block offset %1: %2, expected %3\n")
                                 .arg(f.offset)
                                 .arg(value)
                                 .arg(f.value);
    }
    t += fixedProblems.isEmpty() ? QStringLiteral("fixed values: as expected\n") : fixedProblems;
    // Has to follow all the marking above, or bytes that belong to a field would be counted as
    // stray.
    t += otherBytesLine(bytes, named);

    // The sum stops just before the stored checksum, so that the checksum does not count itself. A
    // mismatch does not stop the decoding; it is only recorded in checksumRight and in the text.
    const std::uint32_t computed = byteSum(block, kChecksumOffset);
    d.checksumRight = computed == general[G_Checksum];
    t += d.checksumRight
             ? QStringLiteral("checksum: right (%1)\n").arg(computed)
             : QStringLiteral("checksum: wrong (stored %1, computed %2)\n").arg(general[G_Checksum]).arg(computed);
    return d;
}

DecodedImage decodeOlder(const QByteArray& bytes)
{
    DecodedImage d;
    d.layout = DeviceImage::Layout::Older;
    const unsigned char* in = bytesOf(bytes);
    const auto header = getFields(in, kOlderHeader);
    // detectImageLayout has checked the offset against the length; the arithmetic is done in
    // std::size_t all the same, where no offset of a buffer overflows.
    const std::size_t size = std::size_t(bytes.size());
    const std::size_t parameterOffset = header[H_ParameterBlock];
    // Detection has made sure that this divides evenly. An offset of 26 means (26 - 8) / 9 = 2
    // entries; the file is then 26 bytes long without a parameter block and 54 with one, which is
    // what the next line tells apart.
    const std::size_t entries = (parameterOffset - kOlderHeaderSize) / kOlderEntrySize;
    const bool hasParameters = size >= parameterOffset + kOlderParameterBlockSize;

    d.head += QStringLiteral("layout: older (hardware with jumper), %1 bytes\n").arg(bytes.size());
    d.records.push_back(decodedBlock(QStringLiteral("header"), DecodedRecord::Bare, kOlderHeader, header));
    // E_Type is the same index in the read and the write table, although the byte lies at offset 4
    // in one and 8 in the other, so one function serves both.
    auto typeNote = [](std::size_t f, std::uint32_t v) { return f == E_Type ? olderTypeName(v) : QString(); };
    if (hasParameters) {
        const ParameterValues p = getFields(in + parameterOffset, kOlderParameters);
        const std::size_t reads = p[P_ReadCount];
        for (std::size_t n = 0; n < entries; ++n) {
            // Read entries come first, and the numbering starts again for the write entries: with
            // 2 reads among 3 entries, n = 2 is "write entry 0". Detection has checked that both
            // counts add up to the number of entries.
            const bool write = n >= reads;
            const auto& fields = write ? kOlderWriteEntry : kOlderReadEntry;
            const std::size_t index = write ? n - reads : n;
            d.records.push_back(decodedRecord(
                QStringLiteral("%1 entry %2").arg(write ? QStringLiteral("write") : QStringLiteral("read")).arg(index),
                DecodedRecord::Line, fields, getFields(in + kOlderHeaderSize + n * kOlderEntrySize, fields), typeNote));
        }
        d.records.push_back(decodedBlock(QStringLiteral("parameter block"), DecodedRecord::Block, kOlderParameters, p));
    } else {
        // Without the parameter block the image does not record which entries are read ones.
        for (std::size_t n = 0; n < entries; ++n) {
            // The address is at offset 0 in both entry tables, so it can be decoded either way.
            // The bytes after it are ordered differently in a read and a write entry, hence the
            // whole entry is shown in hex.
            const QByteArray entry = bytes.mid(qsizetype(kOlderHeaderSize + n * kOlderEntrySize), kOlderEntrySize);
            d.records.push_back(DecodedRecord{
                QStringLiteral("entry %1").arg(n),
                DecodedRecord::Line,
                {{QStringLiteral("slave_ip"),
                  fieldText(kOlderReadEntry[E_SlaveIp], getField(bytesOf(entry), kOlderReadEntry[E_SlaveIp])),
                  {}},
                 {QStringLiteral("bytes"), QString::fromLatin1(entry.toHex(' ')), {}}}});
        }
        d.tail += QStringLiteral("parameter block: none (the configuration had no ParGen.xml); read and write entries "
                                 "are not told apart\n");
    }
    d.tail += QStringLiteral("checksum: none in this layout\n");
    return d;
}

} // namespace

// A file longer than the device's buffer is refused before it is read.
static_assert(kDeviceImageLimit.bytes == kImageBufferSize);

std::optional<DeviceImage::Layout> detectImageLayout(const QByteArray& bytes)
{
    // The length alone decides here. An image of this size with damaged contents is still decoded,
    // and the decoder reports what does not match.
    if (bytes.size() == kCurrentImageSize)
        return DeviceImage::Layout::Current;
    // The lower bound guarantees that both header words can be read below. The smallest older
    // image is the bare header with both words 8, which has no entries.
    if (bytes.size() < kOlderHeaderSize || bytes.size() > kImageBufferSize)
        return std::nullopt;
    const unsigned char* in = bytesOf(bytes);
    const auto header = getFields(in, kOlderHeader);
    const std::uint32_t parameterOffset = header[H_ParameterBlock];
    // The comparison with the header size must precede the subtraction, which is unsigned and
    // would wrap for an offset below 8.
    if (header[H_FirstEntry] != std::uint32_t(kOlderHeaderSize) || parameterOffset < std::uint32_t(kOlderHeaderSize)
        || (parameterOffset - kOlderHeaderSize) % kOlderEntrySize != 0)
        return std::nullopt;
    const std::uint32_t entries = (parameterOffset - kOlderHeaderSize) / kOlderEntrySize;
    if (std::uint64_t(bytes.size()) == parameterOffset)
        return DeviceImage::Layout::Older;
    // Added in 64 bits, because an offset near 2^32 would wrap in 32 bits and could match the
    // length of a short file. Once the lengths agree, all 28 bytes of the parameter block are
    // known to be there.
    if (std::uint64_t(bytes.size()) == std::uint64_t(parameterOffset) + kOlderParameterBlockSize) {
        const ParameterValues p = getFields(in + parameterOffset, kOlderParameters);
        if (p[P_ReadCount] + p[P_WriteCount] == entries)
            return DeviceImage::Layout::Older;
    }
    return std::nullopt;
}

Result<DecodedImage> decodeDeviceImage(const QByteArray& bytes, const MessageTable& messages)
{
    const std::optional<DeviceImage::Layout> layout = detectImageLayout(bytes);
    if (!layout)
        return fail(messages.msg(Msg::DumpNotDeviceImage).arg(bytes.size()).arg(kCurrentImageSize));
    return *layout == DeviceImage::Layout::Current ? decodeCurrent(bytes) : decodeOlder(bytes);
}

// Head and tail bring their own line ends, so the parts are simply joined in order.
QString decodedImageText(const DecodedImage& image)
{
    QString t = image.head;
    for (const DecodedRecord& record : image.records) {
        switch (record.style) {
        case DecodedRecord::Line: {
            QStringList parts;
            // A field with a note reads like "flags=1 (on change)"; without one the parentheses
            // are left out too.
            for (const DecodedField& f : record.fields)
                parts << (f.note.isEmpty() ? QStringLiteral("%1=%2").arg(f.name, f.value)
                                           : QStringLiteral("%1=%2 (%3)").arg(f.name, f.value, f.note));
            t += QStringLiteral("%1: %2\n").arg(record.name, parts.join(QLatin1Char(' ')));
            break;
        }
        case DecodedRecord::Block:
            t += record.name + QStringLiteral(":\n");
            for (const DecodedField& f : record.fields)
                t += QStringLiteral("  %1: %2\n").arg(f.name, f.value);
            break;
        case DecodedRecord::Bare:
            for (const DecodedField& f : record.fields)
                t += QStringLiteral("%1: %2\n").arg(f.name, f.value);
            break;
        }
    }
    return t + image.tail;
}

Result<ImageDescription> describeDeviceImage(const QByteArray& bytes, const MessageTable& messages)
{
    const Result<DecodedImage> image = decodeDeviceImage(bytes, messages);
    if (!image)
        return fail(image.error());
    return ImageDescription{decodedImageText(*image), image->checksumRight};
}

} // namespace marvex
