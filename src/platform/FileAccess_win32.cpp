// Reading and replacing files on Windows: the file type looked at before reading, the data
// flushed with FlushFileBuffers, and the rename written through to the disk. A temporary that
// a live writer holds open cannot be deleted, which keeps it from the clean-up of left ones.
#include "platform/FileAccess.h"
#include "platform/WinText_win32.h"

#include <windows.h>

namespace marvex::platform {

namespace {

std::string systemReason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = n != 0 && text != nullptr ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    if (text != nullptr)
        LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' '))
        reason.pop_back();
    return fromWide(reason);
}

// Whether path names a device rather than a file, told from the name alone, so that nothing
// is opened (opening a serial port acts on it): the device namespace (\\.\NAME) and the
// reserved names CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to
// LPT9, with or without an extension, which name the device in whatever folder they stand.
bool namesDevice(const std::filesystem::path& path)
{
    const std::wstring& text = path.native();
    if (text.starts_with(L"\\\\.\\"))
        return true;
    std::wstring stem = path.filename().native();
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1'
           && stem[3] <= L'9';
}

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

FileKind kindOfOpened(HANDLE h)
{
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: return FileKind::Regular;
    case FILE_TYPE_PIPE: return FileKind::Fifo;
    case FILE_TYPE_CHAR: return FileKind::Device;
    default: return FileKind::Other;
    }
}

// Removes the temporaries of name in folder; one that a live writer holds open cannot be
// deleted and stays.
void removeLeftTemporaries(const std::filesystem::path& folder, const std::string& name)
{
    const std::wstring pattern = (folder / (L"." + toWide(name) + L".marvex-*.tmp")).native();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isTemporaryOf(fromWide(found.cFileName), name))
            DeleteFileW((folder / found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool writeAll(HANDLE h, std::string_view bytes)
{
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(h, at, chunk, &written, nullptr))
            return false;
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

Expected<ReadableFile, OpenFailure> ReadableFile::open(const std::filesystem::path& path)
{
    if (namesDevice(path))
        return fail(OpenFailure{std::string(), FileKind::Device});
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes))
        return fail(OpenFailure{systemReason(GetLastError())});
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail(OpenFailure{std::string(), FileKind::Directory});
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail(OpenFailure{systemReason(GetLastError())});
    const FileKind kind = kindOfOpened(h);
    LARGE_INTEGER size;
    if (kind != FileKind::Regular || !GetFileSizeEx(h, &size)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        if (kind != FileKind::Regular)
            return fail(OpenFailure{std::string(), kind});
        return fail(OpenFailure{systemReason(error)});
    }
    return ReadableFile(reinterpret_cast<std::intptr_t>(h), static_cast<std::uint64_t>(size.QuadPart));
}

ReadableFile::~ReadableFile()
{
    if (handle_ != -1)
        CloseHandle(handleOf(handle_));
}

Expected<std::size_t, std::string> ReadableFile::read(char* into, std::size_t count)
{
    const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(handleOf(handle_), into, chunk, &got, nullptr))
        return fail(systemReason(GetLastError()));
    return static_cast<std::size_t>(got);
}

Expected<TemporaryFile, std::string> TemporaryFile::write(const std::filesystem::path& target, std::string_view bytes)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    const std::string name = fromWide(target.filename().native());
    removeLeftTemporaries(folder, name);
    // The temporary takes the marks of the file it is written for (hidden, system, archive,
    // not indexed), so that the file keeps them once replaced; never read-only, which would
    // keep the temporary from being removed.
    constexpr DWORD kKeptMarks =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD existing = GetFileAttributesW(target.c_str());
    const DWORD marks =
        existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) == 0 ? existing & kKeptMarks : 0;

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = folder / toWide(temporaryName(name, uniqueTemporaryPart()));
        // Not shared: nobody deletes it while this writer has it open.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               marks != 0 ? marks : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return fail(systemReason(GetLastError()));
        }
        TemporaryFile temporary(std::move(path), -1);
        const bool written = writeAll(h, bytes) && FlushFileBuffers(h);
        const DWORD error = GetLastError();
        // Closed before it is renamed, which an open file without sharing cannot be.
        CloseHandle(h);
        if (!written)
            return fail(systemReason(error)); // the temporary is removed with it
        return temporary;
    }
    return fail(systemReason(ERROR_FILE_EXISTS));
}

TemporaryFile::~TemporaryFile()
{
    if (!path_.empty())
        DeleteFileW(path_.c_str());
}

Expected<void, std::string> TemporaryFile::replace(const std::filesystem::path& target)
{
    // Written through: the call returns once the new name is on the disk.
    if (!MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(systemReason(GetLastError()));
    path_.clear();
    return {};
}

Expected<bool, std::string> TemporaryFile::renameToFree(const std::filesystem::path& name)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that exists.
    if (!MoveFileExW(path_.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return false;
        return fail(systemReason(error));
    }
    path_.clear();
    return true;
}

Expected<void, std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes)
{
    // Only a regular file is replaced, never a device that happens to have the name, and not
    // a read-only one (which the move itself would replace on some systems).
    if (namesDevice(path))
        return fail(std::string("not a regular file"));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return fail(systemReason(ERROR_ACCESS_DENIED));
    Expected<TemporaryFile, std::string> temporary = TemporaryFile::write(path, bytes);
    if (!temporary)
        return fail(temporary.error());
    return temporary->replace(path);
}

} // namespace marvex::platform
