/*
 * Builds and recognises the names of temporary files, and moves the two file handle owners.
 * temporaryName and isTemporaryOf share the same constants, so a change to the naming reaches
 * both.
 */
#include "platform/FileAccess.h"

#include <random>

namespace marvex::platform {

namespace {

constexpr std::string_view kTemporaryMark = ".marvex-";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kUniqueLength = 6;
constexpr std::string_view kUniqueCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isUniqueCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

// "a.bin" with "Ab12Z9" gives ".a.bin.marvex-Ab12Z9.tmp". isTemporaryOf only recognises the name
// when unique is six ASCII letters or digits.
std::string temporaryName(std::string_view fileName, std::string_view unique)
{
    std::string name;
    name.reserve(1 + fileName.size() + kTemporaryMark.size() + unique.size() + kTemporaryEnd.size());
    name += '.';
    name += fileName;
    name += kTemporaryMark;
    name += unique;
    name += kTemporaryEnd;
    return name;
}

bool isTemporaryOf(std::string_view entryName, std::string_view fileName)
{
    // The exact length, 1 + 5 + 8 + 6 + 4 = 24 for "a.bin", is compared first, so front() never
    // meets an empty name and the mark, unique part and end cannot overlap.
    const std::size_t length = 1 + fileName.size() + kTemporaryMark.size() + kUniqueLength + kTemporaryEnd.size();
    if (entryName.size() != length || entryName.front() != '.')
        return false;
    entryName.remove_prefix(1);
    if (!entryName.starts_with(fileName))
        return false;
    entryName.remove_prefix(fileName.size());
    if (!entryName.starts_with(kTemporaryMark) || !entryName.ends_with(kTemporaryEnd))
        return false;
    const std::string_view unique = entryName.substr(kTemporaryMark.size(), kUniqueLength);
    for (const char c : unique)
        if (!isUniqueCharacter(c))
            return false;
    return true;
}

std::string uniqueTemporaryPart()
{
    // Each thread seeds its own generator, so no lock is needed.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kUniqueCharacters.size() - 1);
    std::string unique(kUniqueLength, ' ');
    for (char& c : unique)
        c = kUniqueCharacters[pick(generator)];
    return unique;
}

// The handles are the same kind of number on every system; the destructors close them.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : handle_(other.handle_)
    , size_(other.size_)
{
    other.handle_ = -1;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_))
    , handle_(other.handle_)
{
    // A moved-from path has no guaranteed content, so it is emptied explicitly to mark that
    // nothing is owned.
    other.path_.clear();
    other.handle_ = -1;
}

} // namespace marvex::platform
