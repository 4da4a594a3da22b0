#pragma once
// Reading and replacing files with the system's own calls. The foundation's readWholeFile
// and writeFileAtomically (foundation/Files.h) stand on these and add the limits and texts.
//
// Only the standard library (and the Qt-free outcome type) here: the Windows implementation
// includes this header too. Errors are the system's reason.
#include "foundation/Expected.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace marvex::platform {

// What a path names.
enum class FileKind { Regular, Directory, Fifo, Device, Socket, Other };

// Why a file cannot be opened for reading: the system's reason, or, when reason is empty,
// that the path names no regular file; kind then says what it names.
struct OpenFailure {
    std::string reason;
    FileKind kind = FileKind::Regular;
};

// A regular file open for reading.
class ReadableFile {
public:
    // Opens the file. What the path names is looked at before anything is opened, so that
    // only a regular file is opened at all (opening a FIFO waits for a writer, opening a
    // device can act on it); the file opened is looked at again, in case the path was
    // replaced in between.
    static Expected<ReadableFile, OpenFailure> open(const std::filesystem::path& path);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ReadableFile& operator=(ReadableFile&&) = delete;
    ~ReadableFile();

    // The size the file had when it was opened; it may grow or shrink while it is read.
    std::uint64_t size() const { return size_; }
    // Reads at most count bytes into `into`; 0 at the end of the file.
    Expected<std::size_t, std::string> read(char* into, std::size_t count);

private:
    ReadableFile(std::intptr_t handle, std::uint64_t size)
        : handle_(handle)
        , size_(size)
    {
    }

    std::intptr_t handle_; // the file descriptor (POSIX) or HANDLE (Windows); -1 when none
    std::uint64_t size_;
};

// The temporary files of the replacement below carry a name of Marvex's own, so that they
// are never taken for a user's file and are found again when a write was cut short:
// ".NAME.marvex-XXXXXX.tmp" beside the file NAME, XXXXXX being six letters and digits.
std::string temporaryName(std::string_view fileName, std::string_view unique);
// Whether entryName is a temporary of the file named fileName, in exactly that naming.
bool isTemporaryOf(std::string_view entryName, std::string_view fileName);
// Six random letters and digits for temporaryName.
std::string uniqueTemporaryPart();

// Replaces the file at path by bytes in one step, so that the file is always either the old
// or the new complete content, whenever the program is stopped or the power fails:
// 1. temporaries of this file that an earlier write left behind (the program was killed
//    while writing) are removed; one that another writer still has open is kept;
// 2. bytes go into a new temporary beside the file, with the permissions of the old file,
//    and are flushed to the disk;
// 3. the temporary is renamed over the file, and the folder is flushed, so that the new
//    name survives a power cut.
// A symbolic link is followed: the file it names is replaced and the link kept. An existing
// file that is not writable is refused. On failure the old file is untouched, the temporary
// is removed, and the error is the system's reason.
Expected<void, std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace marvex::platform
