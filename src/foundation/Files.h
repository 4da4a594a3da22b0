#pragma once
// Whole-file reading and writing for every file the program keeps. Writes are atomic (a
// temporary file in the same folder, then a rename), so a crash or a full disk never leaves
// half a file. Errors name the file and the reason.
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

namespace marvex {

Result<QByteArray> readWholeFile(const QString& path);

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

// Copies the file to the first free name of badCopyPath(path, 0..kLastBadCopy). An earlier
// copy is never replaced: the copy is written to a temporary file first and then renamed to a
// name that does not exist, by a rename that fails rather than replace, so that a name taken
// meanwhile by another program is skipped too. Returns the copy's path. The texts shown
// around it are in core/shell/KeptFiles.h.
Expected<QString, BadCopyFailure> copyAsBad(const QString& path);

} // namespace marvex
