#pragma once
// Whole-file reading and writing for every file the program keeps. Reads take regular files
// only, up to a limit for each kind of file; writes are atomic (a temporary file in the same
// folder, then a rename), so a crash, a kill or a full disk never leaves half a file. Errors
// name the file and the reason.
#include "foundation/Result.h"
#include "platform/FileAccess.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace marvex {

// The most bytes read from a file of one kind. A larger file is refused before it is read:
// every limit lies far above any real file of its kind, and keeps a wrong file (a disk image
// given by mistake, a file that never ends) from filling the memory. README "Limits" lists
// them; the values live here only.
struct ReadLimit {
    qint64 bytes;
};
// Marvex.xml, ParGen.xml, sdo.xml: a full sdo.xml holds about 250 KB.
inline constexpr ReadLimit kXmlFileLimit{qint64{16} * 1024 * 1024};
// LANGUAGE/NAME.lng: a complete file takes about 22 KB, 45 KB in UTF-16.
inline constexpr ReadLimit kLanguageFileLimit{qint64{16} * 1024 * 1024};
// bank.bin: the device assembles either layout in a buffer of 65536 bytes.
inline constexpr ReadLimit kDeviceImageLimit{qint64{64} * 1024};
// A request list as a CSV file (marvex-cli import): 512 rows take about 60 KB.
inline constexpr ReadLimit kTableFileLimit{qint64{16} * 1024 * 1024};
// A run of the simulator as simulate --json writes it (marvex-cli report --run): 2 x 512
// requests with their timing take about 400 KB.
inline constexpr ReadLimit kRunFileLimit{qint64{16} * 1024 * 1024};
// LANGUAGE/NAME.bmp: a flag of about 48 x 32 pixels takes under 5 KB.
inline constexpr ReadLimit kFlagPictureLimit{qint64{1024} * 1024};

// Reads a regular file whole. Refused, unread: a folder, a FIFO, a device, a socket (what the
// path names is looked at first, so a FIFO is never waited on), and a file larger than
// limit, also one that grows past it while it is read. The texts of these refusals come from
// FileRefusalTexts below; other failures give the system's reason.
Result<QByteArray> readWholeFile(const QString& path, ReadLimit limit);

// Replaces the file by bytes in one step (platform/FileAccess.h: replaceFile): the file is
// always either the old or the new complete content, and a temporary that a killed write left
// beside it is removed by the next write of the same file. On failure the old file is
// untouched.
Result<> writeFileAtomically(const QString& path, const QByteArray& bytes);

// The names an unreadable file is kept under, tried in this order: path + ".bad" (number 0),
// then path + ".bad.1", path + ".bad.2", ... up to path + ".bad.<kLastBadCopy>". The numbers
// stop there so that the search for a free name ends; a hundred kept copies of one file ask
// for a look at what keeps breaking it.
inline constexpr int kLastBadCopy = 99;
QString badCopyPath(const QString& path, int number);

// The first of those names that nothing holds yet (no file, folder or link); empty when every
// one is taken.
QString firstFreeBadCopyPath(const QString& path);

// Why copyAsBad made no copy.
struct BadCopyFailure {
    // The name the copy was to take; empty when every name was taken.
    QString copyPath;
    // The system's reason; empty when every name was taken.
    QString reason;
};

// Copies the file, of at most limit bytes, to the first free name of badCopyPath(path,
// 0..kLastBadCopy). An earlier copy is never replaced: the copy is written to a temporary
// file first (platform::TemporaryFile, as writeFileAtomically's) and then renamed to a name
// that does not exist, by a rename that fails rather than replace, so that a name taken
// meanwhile by another program is skipped too. Returns the copy's path. The texts shown
// around it are in core/shell/KeptFiles.h.
Expected<QString, BadCopyFailure> copyAsBad(const QString& path, ReadLimit limit);

// The texts of readWholeFile's refusals, each naming the file (with native separators).
// They belong to the program's message table, which this layer does not know: an object of a
// class derived from this one lends them while it lives (the AppContext holds one), the one
// created last counting. With none, short English texts stand in.
class FileRefusalTexts {
public:
    FileRefusalTexts(const FileRefusalTexts&) = delete;
    FileRefusalTexts& operator=(const FileRefusalTexts&) = delete;

    // The path names something that is not a regular file: kind says what.
    virtual QString notARegularFile(const QString& shownPath, platform::FileKind kind) const = 0;
    // The file holds more than limit bytes.
    virtual QString tooLarge(const QString& shownPath, ReadLimit limit) const = 0;

protected:
    FileRefusalTexts();
    virtual ~FileRefusalTexts();
};

} // namespace marvex
