#pragma once
// The zip container of a configuration archive, on zlib: entries stored or deflated, written
// whole in memory and read back with every structure checked before a byte is unpacked.
// No ZIP64, no encryption, one disk: a configuration archive never needs them.
#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace marvex {

struct ZipEntry {
    QString name;    // '/'-separated; a folder's name ends in '/'
    QByteArray data; // empty for a folder
    QDateTime modified;
    bool symlink = false; // marked in the archive as a symbolic link (data: its target)
    bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
};

// The bounds a read keeps: the unpacked size of each entry and of all of them together, and
// the number of entries. Checked on the sizes the archive declares before anything is
// unpacked, and again on what inflating gives.
struct ZipBounds {
    qint64 entryBytes;
    qint64 totalBytes;
    int entries;
};

// Why an archive was not read.
struct ZipFault {
    enum Kind {
        NotAZip,     // no end of the central directory, a header out of place, a bad length
        Unsupported, // ZIP64, more than one disk, encryption, a method but stored or deflate
        Damaged,     // inflating failed or its size or CRC differs from the declared one
        TooLarge,    // an entry, the total or the number of entries beyond ZipBounds
        Duplicate,   // two entries of one name
    };
    Kind kind;
    QString entry; // the entry concerned; empty for the archive as a whole
};

QByteArray writeZip(const std::vector<ZipEntry>& entries);
Expected<std::vector<ZipEntry>, ZipFault> readZip(const QByteArray& bytes, const ZipBounds& bounds);

} // namespace marvex
