#pragma once
// What the Windows tests share: a temporary folder of their own, whole-file reads and writes,
// and the folder of the test program (where the recorder program and the generated inputs lie).
#include "CountingClock.h"
#include "platform/WinText_win32.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace marvex::test {

// The folder of the running test program.
inline std::filesystem::path programFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return std::filesystem::path(path).parent_path();
}

// A new, empty folder in the system's temporary folder, its name holding blanks and letters
// beyond ASCII; removed with what it holds when the object goes (read-only marks cleared).
class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, base);
        for (unsigned i = 0;; ++i) {
            path_ = std::filesystem::path(std::wstring(base, n))
                    / (L"marvex t\u00e9st " + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(i));
            if (CreateDirectoryW(path_.c_str(), nullptr))
                break;
            if (GetLastError() != ERROR_ALREADY_EXISTS || i > 1000)
                throw std::runtime_error("no temporary folder");
        }
    }
    ~TempFolder()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::wstring& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path.string();
}

// The whole file, or nothing when it cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace marvex::test
