#pragma once
// The one integer conversion used for every number typed by the user or read from a file:
// leading blanks skipped, an optional sign, decimal digits, or hexadecimal digits after
// "$", "x" or "0x". An empty text, a trailing blank or any other character make the text
// no number. Values outside the target width are no number either.
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace marvex {

// The conversion itself: true with value set when the text is a number. The forms below
// that return std::optional are built on these and are the ones to use; these serve them
// and loops over many values.
bool parseInteger(QStringView text, std::int64_t& value);
bool parseInteger(std::string_view utf8, std::int64_t& value);
// UTF-8 text up to its first zero byte, as a loaded XML document holds its texts.
bool parseInteger(const char* utf8, std::int64_t& value);

namespace detail {
template <typename Text>
std::optional<std::int64_t> toInt64Of(const Text& text)
{
    std::int64_t value;
    if (parseInteger(text, value))
        return value;
    return std::nullopt;
}
template <typename Text>
std::optional<int> toIntOf(const Text& text)
{
    std::int64_t value;
    if (parseInteger(text, value) && value >= std::numeric_limits<int>::min()
        && value <= std::numeric_limits<int>::max())
        return int(value);
    return std::nullopt;
}
} // namespace detail

inline std::optional<std::int64_t> toInt64(const QString& text)
{
    return detail::toInt64Of(text);
}
inline std::optional<int> toInt(const QString& text)
{
    return detail::toIntOf(text);
}
inline std::optional<int> toInt(QStringView text)
{
    return detail::toIntOf(text);
}
// The same conversion on UTF-8 text as it stands in a loaded XML document, without copying.
inline std::optional<std::int64_t> toInt64Utf8(std::string_view text)
{
    return detail::toInt64Of(text);
}
inline std::optional<int> toIntUtf8(std::string_view text)
{
    return detail::toIntOf(text);
}
inline std::optional<std::int64_t> toInt64Utf8(const char* text)
{
    return detail::toInt64Of(text);
}
inline std::optional<int> toIntUtf8(const char* text)
{
    return detail::toIntOf(text);
}

// Removes characters with codes 0 to 32 from both ends (the trimming of the file formats).
QString trimControl(const QString& text);

} // namespace marvex
