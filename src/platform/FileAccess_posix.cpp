// Reading and replacing files on POSIX: stat before open, open without blocking, fsync of
// the data and of the folder, and an advisory lock that tells a live writer's temporary
// from one a killed writer left behind.
#include "platform/FileAccess.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marvex::platform {

namespace {

std::string systemReason(int error)
{
    return std::strerror(error);
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

// Closes a descriptor, whatever the outcome (close is not retried on EINTR on Linux).
void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Writes all bytes, taking partial writes and interruptions.
bool writeAll(int fd, std::string_view bytes)
{
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        left -= std::size_t(n);
    }
    return true;
}

int fsyncRetrying(int fd)
{
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r;
}

// The folder and the name of a path; the folder "." for a bare name.
struct PathParts {
    std::string folder;
    std::string name;
};

PathParts partsOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The file a write goes to: the path itself, or the file a symbolic link at path names.
std::string writeTarget(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // a link to nothing is replaced itself
    return resolved;
}

// Removes the temporaries of name in folder that no writer holds any more. A writer holds an
// exclusive lock on its temporary from its creation to its rename; the lock ends with the
// writer's process, so a temporary that can be locked belongs to no live writer.
void removeLeftTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (ours && !held)
            ::unlinkat(dirFd, entry->d_name, 0);
        closeQuietly(fd);
    }
    ::closedir(dir);
}

void flushFolder(const std::string& folder)
{
    // Some file systems cannot flush a folder, and the name is in place either way, so a
    // failure here is no failure of the write.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsyncRetrying(fd);
        closeQuietly(fd);
    }
}

// Renames from to to unless something holds to: false when something does.
Expected<bool, std::string> renameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        return fail(systemReason(errno));
#endif
    // Without the call, or on a file system that does not take it: a second link, which fails
    // on a name that exists, then the temporary's name removed.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        return fail(systemReason(errno));
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace

Expected<ReadableFile, OpenFailure> ReadableFile::open(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(OpenFailure{systemReason(errno)});
    if (!S_ISREG(st.st_mode))
        return fail(OpenFailure{std::string(), kindOf(st.st_mode)});
    // Without blocking, in case the path became a FIFO since the stat.
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(OpenFailure{systemReason(errno)});
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        closeQuietly(fd);
        return fail(OpenFailure{systemReason(error)});
    }
    if (!S_ISREG(st.st_mode)) {
        closeQuietly(fd);
        return fail(OpenFailure{std::string(), kindOf(st.st_mode)});
    }
    return ReadableFile(fd, std::uint64_t(st.st_size));
}

ReadableFile::~ReadableFile()
{
    closeQuietly(int(handle_));
}

Expected<std::size_t, std::string> ReadableFile::read(char* into, std::size_t count)
{
    for (;;) {
        const ssize_t n = ::read(int(handle_), into, count);
        if (n >= 0)
            return std::size_t(n);
        if (errno != EINTR)
            return fail(systemReason(errno));
    }
}

Expected<TemporaryFile, std::string> TemporaryFile::write(const std::filesystem::path& target, std::string_view bytes)
{
    const PathParts parts = partsOf(target.native());
    // The temporary takes the permissions of the file it is written for; with none, 0666 less
    // the umask.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = exists ? existing.st_mode & 07777 : 0666;

    removeLeftTemporaries(parts.folder, parts.name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = parts.folder + '/' + temporaryName(parts.name, uniqueTemporaryPart());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(systemReason(errno));
        }
        // Held until the temporary has its name. A file system without locks leaves it open
        // to a second writer's clean-up, which then makes this write fail; it never harms
        // the file.
        ::flock(fd, LOCK_EX | LOCK_NB);
        TemporaryFile temporary(std::move(path), fd);
        // The mode given to open is cut by the umask; the old file's permissions are kept whole.
        if ((exists && ::fchmod(fd, mode) != 0) || !writeAll(fd, bytes) || fsyncRetrying(fd) != 0)
            return fail(systemReason(errno)); // the temporary is removed with it
        return temporary;
    }
    return fail(systemReason(EEXIST));
}

TemporaryFile::~TemporaryFile()
{
    if (!path_.empty())
        ::unlink(path_.c_str());
    closeQuietly(int(handle_));
}

Expected<void, std::string> TemporaryFile::replace(const std::filesystem::path& target)
{
    if (::rename(path_.c_str(), target.c_str()) != 0)
        return fail(systemReason(errno));
    path_.clear();
    // Closed only after the rename: the lock keeps other writers from taking the temporary
    // for a left one until it has its name.
    closeQuietly(int(handle_));
    handle_ = -1;
    flushFolder(partsOf(target.native()).folder);
    return {};
}

Expected<bool, std::string> TemporaryFile::renameToFree(const std::filesystem::path& name)
{
    Expected<bool, std::string> renamed = renameNoReplace(path_.native(), name.native());
    if (!renamed || !*renamed)
        return renamed;
    path_.clear();
    closeQuietly(int(handle_));
    handle_ = -1;
    flushFolder(partsOf(name.native()).folder);
    return true;
}

Expected<void, std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes)
{
    const std::string target = writeTarget(path.native());
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        // Only a regular file is replaced: never a folder, and never a device or FIFO that
        // happens to have the name.
        if (S_ISDIR(old.st_mode))
            return fail(systemReason(EISDIR));
        if (!S_ISREG(old.st_mode))
            return fail(std::string("not a regular file"));
        if (::access(target.c_str(), W_OK) != 0)
            return fail(systemReason(errno));
    }
    Expected<TemporaryFile, std::string> temporary = TemporaryFile::write(target, bytes);
    if (!temporary)
        return fail(temporary.error());
    return temporary->replace(target);
}

} // namespace marvex::platform
