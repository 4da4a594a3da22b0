/*
 * Lists the entries of a folder whose names end in the language extension and whose attributes
 * pass the platform's check. The name is tested first, so attributes are read only for entries
 * with a matching name.
 */
#include "core/lang/LanguageFileAttributes.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace marvex {

namespace {

constexpr std::string_view kExtension = ".lng";

bool hasLanguageExtension(std::string_view name)
{
    // Without this test the subtraction below would wrap around for a shorter name.
    if (name.size() < kExtension.size())
        return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
#ifdef _WIN32
    // File names match without regard to case on Windows.
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
#else
    return tail == kExtension;
#endif
}

} // namespace

std::vector<std::string> listableLanguageFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // An error on opening or on a step ends the loop; names found before it are still returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::u8string name = it->path().filename().u8string();
        std::string utf8(name.begin(), name.end());
        if (hasLanguageExtension(utf8) && hasListableLanguageAttributes(it->path()))
            names.push_back(std::move(utf8));
    }
    return names;
}

} // namespace marvex
