#pragma once
// A configuration as one .zip file to hand over: its folder NAME/ with everything in it and
// the manifest marvex-archive.txt, which names the archive's kind, the Marvex version that
// wrote it and the configuration.
#include "foundation/Files.h"
#include "foundation/Result.h"

#include <QString>

namespace marvex {

class MessageTable;
class Workspace;

inline constexpr const char* kArchiveManifest = "marvex-archive.txt";
// The first line of the manifest: what makes a zip file a configuration archive.
inline constexpr const char* kArchiveKind = "Marvex configuration archive 1";
// The bound of an archive: the file read, each entry and all of them unpacked. A configuration
// takes well under a megabyte (sdo.xml, the largest file, about 250 KB).
inline constexpr qint64 kArchiveBytes = qint64{64} * 1024 * 1024;
inline constexpr int kArchiveEntries = 4096;

// Writes the configuration name into file, atomically; an existing file is replaced (the
// caller asks first). Refused: a configuration that does not exist, one holding a link or
// anything but files and folders, or more than the bound.
Expected<void, Error> archiveConfiguration(const Workspace& workspace, const QString& name, const QString& file,
                                           const MessageTable& messages);

// What unarchiveConfiguration does when the configuration's name is taken.
enum class NameTaken {
    Refuse,       // refused with NameFolderExists (a name the user gave)
    FirstFreeName // NAME (2), NAME (3), ... up to NAME (99)
};

// Adds the configuration of the archive to PROJECTS under name (the manifest's when empty) and
// returns the name it took. Every entry is checked first: the manifest must be there and be
// that of a configuration archive; every other entry lies in the one folder the manifest names,
// by a relative path without "." or "..", and is no link; the bounds hold. The archive is
// unpacked into a hidden temporary folder inside PROJECTS and renamed into place, so a refused
// or failed archive writes nothing.
Expected<QString, Error> unarchiveConfiguration(const Workspace& workspace, const QString& file, const QString& name,
                                                NameTaken taken, const MessageTable& messages);

} // namespace marvex
