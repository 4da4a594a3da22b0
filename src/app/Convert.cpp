#include "app/Convert.h"

#include <limits>
#include <type_traits>

namespace marvex {

namespace {

// The conversion itself, on UTF-16 units or UTF-8 bytes alike: every character it accepts is
// ASCII, and a byte of a multi-byte UTF-8 sequence is refused like the character it encodes.
template <typename Char>
std::optional<std::int64_t> parseInt64(const Char* text, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && text[i] == Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == Char('-') || text[i] == Char('+'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == Char('$')) {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == Char('x') || text[i] == Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == Char('0') && (text[i + 1] == Char('x') || text[i + 1] == Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    // Accumulate as unsigned magnitude; the limit allows the most negative value.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // Largest value that may still take another digit (no division per digit).
    const std::uint64_t maxBeforeDigit = limit / std::uint64_t(base);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        if (value > maxBeforeDigit || value * std::uint64_t(base) > limit - std::uint64_t(digit))
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
    }
    if (negative)
        return value == std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                   ? std::numeric_limits<std::int64_t>::min()
                   : -std::int64_t(value);
    return std::int64_t(value);
}

std::optional<int> narrowToInt(std::optional<std::int64_t> v)
{
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

} // namespace

std::optional<std::int64_t> toInt64(const QString& text)
{
    return parseInt64(text.utf16(), std::size_t(text.size()));
}

std::optional<int> toInt(const QString& text)
{
    return narrowToInt(toInt64(text));
}

std::optional<std::int64_t> toInt64Utf8(std::string_view text)
{
    return parseInt64(text.data(), text.size());
}

std::optional<int> toIntUtf8(std::string_view text)
{
    return narrowToInt(toInt64Utf8(text));
}

QString trimControl(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

} // namespace marvex
