#pragma once
// Reading and replacing files with the system's own calls. The foundation's readWholeFile
// and writeFileAtomically (foundation/Files.h) stand on these and add the limits and texts.
//
// Only the standard library (and the Qt-free outcome type) here: the Windows implementation
// includes this header too. Errors are the system's reason.
#include "platform/Expected.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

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

// The temporary files of the writes below carry a name of Marvex's own, so that they
// are never taken for a user's file and are found again when a write was cut short:
// ".NAME.marvex-XXXXXX.tmp" beside the file NAME, XXXXXX being six letters and digits.
std::string temporaryName(std::string_view fileName, std::string_view unique);
// Whether entryName is a temporary of the file named fileName, in exactly that naming.
bool isTemporaryOf(std::string_view entryName, std::string_view fileName);
// Six random letters and digits for temporaryName.
std::string uniqueTemporaryPart();

// A temporary file beside the file it is written for, already holding its bytes flushed to
// the disk, that is then given that file's name or another one in the same folder.
class TemporaryFile {
public:
    // Removes the temporaries of target that earlier writes left (a program killed while
    // writing; one that another writer still has open is kept), creates a new one beside
    // target with the permissions of the file at target when there is one, writes bytes into
    // it and flushes them to the disk.
    static Expected<TemporaryFile, std::string> write(const std::filesystem::path& target, std::string_view bytes);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    // Removes the temporary unless it was given a name.
    ~TemporaryFile();

    // Renames the temporary over target, replacing what is there, then flushes the folder so
    // that the new name survives a power cut.
    Expected<void, std::string> replace(const std::filesystem::path& target);
    // Renames the temporary to name, in the same folder, only when nothing holds that name
    // (not even a link to nothing): false, the temporary kept, when something does. Then
    // flushes the folder.
    Expected<bool, std::string> renameToFree(const std::filesystem::path& name);

private:
    TemporaryFile(std::filesystem::path path, std::intptr_t handle)
        : path_(std::move(path))
        , handle_(handle)
    {
    }

    std::filesystem::path path_; // the temporary; empty once it has a name
    std::intptr_t handle_;       // POSIX: the descriptor that holds the writer's lock; -1 when none
};

// Replaces the file at path by bytes in one step, so that the file is always either the old
// or the new complete content, whenever the program is stopped or the power fails: the bytes
// go into a TemporaryFile, which replaces the file. A symbolic link is followed: the file it
// names is replaced and the link kept. Only a regular file is replaced, and not one that is
// read-only. On failure the old file is untouched, the temporary is removed, and the error is
// the system's reason.
Expected<void, std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace marvex::platform
