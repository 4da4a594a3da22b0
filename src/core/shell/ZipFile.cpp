/*
 * Packs entries into a zip archive held in memory and takes such an archive apart again. Writing
 * appends each entry's header and body to the output while a second buffer collects the matching
 * directory records, which go after the last body, followed by the end record. Reading runs the
 * other way: it finds the end record, walks the directory and checks what it declares, then
 * unpacks the entries one by one. Multi-byte numbers pass through the little-endian put and get
 * helpers, and the first fault found ends the read with no entries returned.
 */
#include "core/shell/ZipFile.h"

#include <QSet>
#include <optional>

#ifdef _WIN32
#include <QtZlib/zlib.h>
#else
#include <zlib.h>
#endif

#include <limits>

namespace marvex {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kEncrypted = 0x0001;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// The high byte names the system the archive was made on; readZip looks for this 3 before it
// trusts the Unix file mode.
constexpr quint16 kMadeOnUnix = 3 << 8;
constexpr quint16 kVersion = 20;
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixLink = 0120000;
constexpr quint32 kUnixFolder = 0040000;
constexpr quint32 kUnixFile = 0100000;
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndSize = 22;

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The casts to quint8 matter: where char is signed, 0xff would widen to 0xffffffff. The caller
// makes sure that at + 1 is inside the data.
quint32 get16(const QByteArray& in, qsizetype at)
{
    return quint32(quint8(in.at(at))) | (quint32(quint8(in.at(at + 1))) << 8);
}

quint32 get32(const QByteArray& in, qsizetype at)
{
    return get16(in, at) | (get16(in, at + 2) << 16);
}

quint32 crcOf(const QByteArray& data)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size())));
}

// The time as the zip's two 16-bit MS-DOS fields, in local time (2-second steps, from 1980).
std::pair<quint32, quint32> dosTime(const QDateTime& when)
{
    const QDateTime local = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    const QDate d = local.date().year() < 1980 ? QDate(1980, 1, 1) : local.date();
    const QTime t = local.date().year() < 1980 ? QTime(0, 0) : local.time();
    // 14:30:11 becomes 14 << 11 | 30 << 5 | 5 = 29637, and fromDosTime gives back 14:30:10.
    return {quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            quint32(((d.year() - 1980) << 9) | (d.month() << 5) | d.day())};
}

// Fields that form no date, such as month 0, give an invalid QDateTime, not a failed read; dosTime
// replaces such a time with the current one if the entry is written again.
QDateTime fromDosTime(quint32 time, quint32 date)
{
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 0x0f), int(date & 0x1f));
    const QTime t(int(time >> 11), int((time >> 5) & 0x3f), int(time & 0x1f) * 2);
    return QDateTime(d, t);
}

QByteArray deflateRaw(const QByteArray& data)
{
    z_stream s{};
    // Negative window bits select a raw deflate stream without zlib's own header and checksum,
    // which is what a zip entry holds.
    if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst case for this stream, so the single deflate call with Z_FINISH
    // has room to complete. On failure the result is empty, and writeZip then stores the entry.
    QByteArray out(qsizetype(deflateBound(&s, uLong(data.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// The inflated data, which must be exactly size bytes; nothing when it is not.
std::optional<QByteArray> inflateRaw(const char* data, qint64 length, qint64 size)
{
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    // One byte more than declared: an entry that inflates beyond its size is caught.
    QByteArray out(qsizetype(size + 1), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    s.avail_in = uInt(length);
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    // All input and the whole output buffer are given at once, so anything but Z_STREAM_END means
    // a broken, cut or overlong stream. With size 100, a stream of 150 bytes stops at 101 without
    // reaching its end.
    const int rc = inflate(&s, Z_FINISH);
    const qint64 produced = qint64(s.total_out);
    inflateEnd(&s);
    if (rc != Z_STREAM_END || produced != size)
        return std::nullopt;
    out.resize(qsizetype(size));
    return out;
}

// What the directory says of one entry, kept from readZip's first pass until the second one
// unpacks the data.
struct Central {
    ZipEntry entry;
    quint32 flags, method, crc, compressed, size, offset;
};

} // namespace

QByteArray writeZip(const std::vector<ZipEntry>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        const QByteArray packed = e.data.isEmpty() ? QByteArray() : deflateRaw(e.data);
        // Data that does not shrink is stored as it is: "abc" deflates to 5 bytes, so its 3 bytes
        // are kept.
        const bool deflated = !packed.isEmpty() && packed.size() < e.data.size();
        const QByteArray& body = deflated ? packed : e.data;
        const std::pair<quint32, quint32> stamp = dosTime(e.modified);
        const quint32 crc = crcOf(e.data);
        // Taken before the local header is appended, since the directory must point at that
        // header's first byte.
        const quint32 offset = quint32(out.size());
        // These 26 bytes are the same in both headers. After the 4-byte signature they complete
        // the 30 bytes of the local header; the central one has further fields before and after
        // them. The CRC and the second size are those of the unpacked data.
        auto common = [&](QByteArray& to) {
            put16(to, kVersion);
            put16(to, kUtf8Names);
            put16(to, deflated ? kDeflated : kStored);
            put16(to, stamp.first);
            put16(to, stamp.second);
            put32(to, crc);
            put32(to, quint32(body.size()));
            put32(to, quint32(e.data.size()));
            put16(to, quint32(name.size()));
            put16(to, 0); // no extra field
        };
        put32(out, kLocalHeader);
        common(out);
        out.append(name);
        out.append(body);

        put32(directory, kCentralHeader);
        put16(directory, kMadeOnUnix | kVersion);
        common(directory);
        put16(directory, 0); // no comment
        put16(directory, 0); // disk 0
        put16(directory, 0); // internal attributes
        // The Unix mode fills the upper 16 bits of the external attributes, so a plain file gives
        // 0x81a40000. A symbolic link is tested first and so wins over a name ending in '/'.
        const quint32 mode = e.symlink ? (kUnixLink | 0777) : e.isFolder() ? (kUnixFolder | 0755) : (kUnixFile | 0644);
        put32(directory, (mode << 16) | (e.isFolder() ? 0x10 : 0));
        put32(directory, offset);
        directory.append(name);
    }
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    put32(out, kEndOfDirectory);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

Expected<std::vector<ZipEntry>, ZipFault> readZip(const QByteArray& bytes, const ZipBounds& bounds)
{
    const qsizetype n = bytes.size();
    // Offsets and sizes in the format have 32 bits, so a file beyond their reach is refused before
    // any are read.
    if (n >= qsizetype(std::numeric_limits<quint32>::max()))
        return fail(ZipFault{ZipFault::Unsupported, {}});
    // The end record: the last signature whose comment reaches exactly the end of the file.
    qsizetype end = -1;
    // Searched from the back, because a comment of up to 0xffff bytes may follow the record.
    // Without a comment, a file of 100 bytes has it at 78. Fewer than 22 bytes leave at negative,
    // so the loop does not run.
    for (qsizetype at = n - kEndSize; at >= 0 && at >= n - kEndSize - 0xffff; --at) {
        if (get32(bytes, at) == kEndOfDirectory && at + kEndSize + qsizetype(get16(bytes, at + 20)) == n) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(ZipFault{ZipFault::NotAZip, {}});
    const quint32 count = get16(bytes, end + 10);
    const quint32 directorySize = get32(bytes, end + 12);
    const quint32 directoryOffset = get32(bytes, end + 16);
    if (get16(bytes, end + 4) != 0 || get16(bytes, end + 6) != 0 || get16(bytes, end + 8) != count || count == 0xffff
        || directoryOffset == 0xffffffff)
        return fail(ZipFault{ZipFault::Unsupported, {}});
    // The sum is made in 64 bits so that it cannot wrap; the directory has to end before the end
    // record begins.
    if (qint64(directoryOffset) + directorySize > end)
        return fail(ZipFault{ZipFault::NotAZip, {}});
    if (int(count) > bounds.entries)
        return fail(ZipFault{ZipFault::TooLarge, {}});

    // The central directory first, with every declared size against the bounds.
    std::vector<Central> central;
    QSet<QString> names;
    qint64 total = 0;
    qsizetype at = directoryOffset;
    const qsizetype directoryEnd = qsizetype(directoryOffset) + directorySize;
    for (quint32 i = 0; i < count; ++i) {
        // The length test comes first and keeps get32 and the reads below inside the directory.
        if (at + kCentralHeaderSize > directoryEnd || get32(bytes, at) != kCentralHeader)
            return fail(ZipFault{ZipFault::NotAZip, {}});
        Central c{};
        const quint32 madeBy = get16(bytes, at + 4);
        c.flags = get16(bytes, at + 8);
        c.method = get16(bytes, at + 10);
        const quint32 time = get16(bytes, at + 12);
        const quint32 date = get16(bytes, at + 14);
        c.crc = get32(bytes, at + 16);
        c.compressed = get32(bytes, at + 20);
        c.size = get32(bytes, at + 24);
        const quint32 nameLength = get16(bytes, at + 28);
        // Name, extra field and comment follow the fixed part; their lengths together lead to the
        // next header.
        const qsizetype skip = qsizetype(nameLength) + get16(bytes, at + 30) + get16(bytes, at + 32);
        const quint32 external = get32(bytes, at + 38);
        c.offset = get32(bytes, at + 42);
        if (at + kCentralHeaderSize + skip > directoryEnd)
            return fail(ZipFault{ZipFault::NotAZip, {}});
        const QByteArray rawName = bytes.mid(at + kCentralHeaderSize, nameLength);
        c.entry.name = (c.flags & kUtf8Names) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        c.entry.modified = fromDosTime(time, date);
        // The upper half of the external attributes is read as a file mode just for archives made
        // on Unix; elsewhere those bits may mean something else.
        c.entry.symlink = (madeBy >> 8) == 3 && ((external >> 16) & kUnixTypeMask) == kUnixLink;
        at += kCentralHeaderSize + skip;
        // In ZIP64 archives this value says that the real number is in the extra field, which is
        // not read here.
        if (c.compressed == 0xffffffff || c.size == 0xffffffff || c.offset == 0xffffffff)
            return fail(ZipFault{ZipFault::Unsupported, c.entry.name});
        if ((c.flags & kEncrypted) || (c.method != kStored && c.method != kDeflated))
            return fail(ZipFault{ZipFault::Unsupported, c.entry.name});
        if (names.contains(c.entry.name))
            return fail(ZipFault{ZipFault::Duplicate, c.entry.name});
        names.insert(c.entry.name);
        total += c.size;
        // A size equal to its bound still passes. The declared size checked here also sets the
        // buffer in inflateRaw, so unpacking cannot outgrow it.
        if (qint64(c.size) > bounds.entryBytes || total > bounds.totalBytes)
            return fail(ZipFault{ZipFault::TooLarge, c.entry.name});
        central.push_back(std::move(c));
    }

    std::vector<ZipEntry> entries;
    entries.reserve(central.size());
    for (Central& c : central) {
        const qsizetype local = c.offset;
        if (local + kLocalHeaderSize > qsizetype(directoryOffset) || get32(bytes, local) != kLocalHeader)
            return fail(ZipFault{ZipFault::NotAZip, c.entry.name});
        // The name and extra lengths come from the local header, as its extra field may differ in
        // length from the directory's. Sizes, CRC and method are the directory's.
        const qsizetype dataAt =
            local + kLocalHeaderSize + qsizetype(get16(bytes, local + 26)) + qsizetype(get16(bytes, local + 28));
        if (dataAt + qsizetype(c.compressed) > qsizetype(directoryOffset))
            return fail(ZipFault{ZipFault::NotAZip, c.entry.name});
        if (c.method == kStored) {
            if (c.compressed != c.size)
                return fail(ZipFault{ZipFault::Damaged, c.entry.name});
            c.entry.data = bytes.mid(dataAt, c.size);
        } else {
            std::optional<QByteArray> data = inflateRaw(bytes.constData() + dataAt, c.compressed, c.size);
            if (!data)
                return fail(ZipFault{ZipFault::Damaged, c.entry.name});
            c.entry.data = std::move(*data);
        }
        // Checked for stored and deflated entries alike, on the unpacked bytes; an empty entry
        // must declare the CRC 0.
        if (crcOf(c.entry.data) != c.crc)
            return fail(ZipFault{ZipFault::Damaged, c.entry.name});
        entries.push_back(std::move(c.entry));
    }
    return entries;
}

} // namespace marvex
