#include "core/image/DeviceImageDump.h"

#include "core/image/ImageLayout.h"
#include "foundation/Files.h"

#include <QStringList>
#include <vector>

namespace marvex {

namespace {

using namespace image;

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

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

// "name=value" for every field of a record or entry; explain() may add a word after a value.
template <std::size_t N, typename Explain>
QString fieldsLine(const std::array<FieldLayout, N>& fields, const std::array<std::uint32_t, N>& values, Explain explain)
{
    QStringList parts;
    for (std::size_t i = 0; i < N; ++i) {
        QString part = QStringLiteral("%1=%2").arg(QLatin1String(fields[i].name), fieldText(fields[i], values[i]));
        const QString note = explain(i, values[i]);
        if (!note.isEmpty())
            part += QStringLiteral(" (%1)").arg(note);
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// "name: value" lines, one per field of a block, each after the indent.
template <std::size_t N>
QString fieldsBlock(const std::array<FieldLayout, N>& fields, const std::array<std::uint32_t, N>& values,
                    const QString& indent = QStringLiteral("  "))
{
    QString text;
    for (std::size_t i = 0; i < N; ++i)
        text += QStringLiteral("%1%2: %3\n").arg(indent, QLatin1String(fields[i].name), fieldText(fields[i], values[i]));
    return text;
}

// Marks the bytes a table names, at base within the image.
template <std::size_t N>
void markFields(std::vector<bool>& named, int base, const std::array<FieldLayout, N>& fields)
{
    for (const FieldLayout& f : fields)
        for (int i = 0; i < f.width; ++i)
            named[std::size_t(base + f.offset + i)] = true;
}

// Bytes that no field names must be zero; says how many are not.
QString otherBytesLine(const QByteArray& bytes, const std::vector<bool>& named)
{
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

ImageDescription describeCurrent(const QByteArray& bytes)
{
    ImageDescription d;
    const unsigned char* in = bytesOf(bytes);
    const unsigned char* block = in + kGeneralBlockOffset;
    const GeneralValues general = getFields(block, kGeneralFields);
    std::vector<bool> named(std::size_t(bytes.size()), false);

    QString& t = d.text;
    t += QStringLiteral("layout: current (hardware with DIP switch), %1 bytes\n").arg(bytes.size());
    const std::uint32_t inUse = general[G_RequestCount];
    const int shown = int(std::min<std::uint32_t>(inUse, kRecordCount));
    if (inUse > std::uint32_t(kRecordCount))
        t += QStringLiteral("requests in use: %1, more than the %2 records; the %2 records are shown\n").arg(inUse).arg(kRecordCount);
    else
        t += QStringLiteral("requests in use: %1\n").arg(inUse);
    for (int n = 0; n < shown; ++n) {
        const RecordValues r = getFields(in + n * kRecordSize, kRecordFields);
        markFields(named, n * kRecordSize, kRecordFields);
        t += QStringLiteral("record %1: %2\n").arg(n).arg(fieldsLine(kRecordFields, r, [](std::size_t f, std::uint32_t v) {
            if (f == R_Function)
                return functionName(v);
            if (f == R_Flags)
                return flagNames(v);
            return QString();
        }));
    }

    t += QStringLiteral("general block:\n") + fieldsBlock(kGeneralFields, general);
    markFields(named, kGeneralBlockOffset, kGeneralFields);
    QString fixedProblems;
    for (const FixedField& f : kGeneralFixed) {
        for (int i = 0; i < f.width; ++i)
            named[std::size_t(kGeneralBlockOffset + f.offset + i)] = true;
        const std::uint32_t value = getLittleEndian(block + f.offset, f.width);
        if (value != f.value)
            fixedProblems += QStringLiteral("fixed value at block offset %1: %2, expected %3\n").arg(f.offset).arg(value).arg(f.value);
    }
    t += fixedProblems.isEmpty() ? QStringLiteral("fixed values: as expected\n") : fixedProblems;
    t += otherBytesLine(bytes, named);

    const std::uint32_t computed = byteSum(block, kChecksumOffset);
    d.checksumRight = computed == general[G_Checksum];
    t += d.checksumRight ? QStringLiteral("checksum: right (%1)\n").arg(computed)
                         : QStringLiteral("checksum: wrong (stored %1, computed %2)\n").arg(general[G_Checksum]).arg(computed);
    return d;
}

ImageDescription describeOlder(const QByteArray& bytes)
{
    ImageDescription d;
    const unsigned char* in = bytesOf(bytes);
    const auto header = getFields(in, kOlderHeader);
    // detectImageLayout has checked the offset against the length; the arithmetic is done in
    // std::size_t all the same, where no offset of a buffer overflows.
    const std::size_t size = std::size_t(bytes.size());
    const std::size_t parameterOffset = header[H_ParameterBlock];
    const std::size_t entries = (parameterOffset - kOlderHeaderSize) / kOlderEntrySize;
    const bool hasParameters = size >= parameterOffset + kOlderParameterBlockSize;

    QString& t = d.text;
    t += QStringLiteral("layout: older (hardware with jumper), %1 bytes\n").arg(bytes.size());
    t += fieldsBlock(kOlderHeader, header, QString());
    auto typeNote = [](std::size_t f, std::uint32_t v) { return f == E_Type ? olderTypeName(v) : QString(); };
    if (hasParameters) {
        const ParameterValues p = getFields(in + parameterOffset, kOlderParameters);
        const std::size_t reads = p[P_ReadCount];
        for (std::size_t n = 0; n < entries; ++n) {
            const bool write = n >= reads;
            const auto& fields = write ? kOlderWriteEntry : kOlderReadEntry;
            const std::size_t index = write ? n - reads : n;
            t += QStringLiteral("%1 entry %2: %3\n")
                     .arg(write ? QStringLiteral("write") : QStringLiteral("read"))
                     .arg(index)
                     .arg(fieldsLine(fields, getFields(in + kOlderHeaderSize + n * kOlderEntrySize, fields), typeNote));
        }
        t += QStringLiteral("parameter block:\n") + fieldsBlock(kOlderParameters, p);
    } else {
        // Without the parameter block the image does not record which entries are read ones.
        for (std::size_t n = 0; n < entries; ++n) {
            const QByteArray entry = bytes.mid(qsizetype(kOlderHeaderSize + n * kOlderEntrySize), kOlderEntrySize);
            t += QStringLiteral("entry %1: slave_ip=%2 bytes=%3\n")
                     .arg(n)
                     .arg(fieldText(kOlderReadEntry[E_SlaveIp], getField(bytesOf(entry), kOlderReadEntry[E_SlaveIp])),
                          QString::fromLatin1(entry.toHex(' ')));
        }
        t += QStringLiteral("parameter block: none (the configuration had no ParGen.xml); read and write entries "
                            "are not told apart\n");
    }
    t += QStringLiteral("checksum: none in this layout\n");
    return d;
}

} // namespace

// A file longer than the device's buffer is refused before it is read.
static_assert(kDeviceImageLimit.bytes == kImageBufferSize);

std::optional<DeviceImage::Layout> detectImageLayout(const QByteArray& bytes)
{
    if (bytes.size() == kCurrentImageSize)
        return DeviceImage::Layout::Current;
    if (bytes.size() < kOlderHeaderSize || bytes.size() > kImageBufferSize)
        return std::nullopt;
    const unsigned char* in = bytesOf(bytes);
    const auto header = getFields(in, kOlderHeader);
    const std::uint32_t parameterOffset = header[H_ParameterBlock];
    if (header[H_FirstEntry] != std::uint32_t(kOlderHeaderSize) || parameterOffset < std::uint32_t(kOlderHeaderSize)
        || (parameterOffset - kOlderHeaderSize) % kOlderEntrySize != 0)
        return std::nullopt;
    const std::uint32_t entries = (parameterOffset - kOlderHeaderSize) / kOlderEntrySize;
    if (std::uint64_t(bytes.size()) == parameterOffset)
        return DeviceImage::Layout::Older;
    if (std::uint64_t(bytes.size()) == std::uint64_t(parameterOffset) + kOlderParameterBlockSize) {
        const ParameterValues p = getFields(in + parameterOffset, kOlderParameters);
        if (p[P_ReadCount] + p[P_WriteCount] == entries)
            return DeviceImage::Layout::Older;
    }
    return std::nullopt;
}

Result<ImageDescription> describeDeviceImage(const QByteArray& bytes)
{
    const std::optional<DeviceImage::Layout> layout = detectImageLayout(bytes);
    if (!layout)
        return fail(QStringLiteral("not a device image: %1 bytes is not the length of the current layout (%2 bytes), "
                                   "and the bytes do not hold the header and entries of the older layout")
                        .arg(bytes.size())
                        .arg(kCurrentImageSize));
    return *layout == DeviceImage::Layout::Current ? describeCurrent(bytes) : describeOlder(bytes);
}

} // namespace marvex
