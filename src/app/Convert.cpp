#include "app/Convert.h"

#include <limits>
#include <type_traits>

namespace marvex {

namespace {

// The value of one digit in the base, or the base itself for any other character.
template <unsigned Base, typename Char>
unsigned digitValue(Char ch)
{
    const auto c = static_cast<std::make_unsigned_t<Char>>(ch);
    if (c - unsigned('0') < 10u)
        return c - unsigned('0');
    if constexpr (Base == 16) {
        const unsigned lower = unsigned(c) | 0x20u; // 'A'..'F' -> 'a'..'f'; nothing else lands there
        if (lower - unsigned('a') < 6u)
            return lower - unsigned('a') + 10u;
    }
    return Base;
}

// The digits text[i..n) as an unsigned magnitude no greater than limit; nullopt for any
// other character or a larger value. The base is a constant, so no division is done at run
// time.
template <unsigned Base, typename Char>
std::optional<std::uint64_t> magnitude(const Char* text, std::size_t i, std::size_t n, std::uint64_t limit)
{
    // Largest value that may still take another digit.
    const std::uint64_t maxBeforeDigit = limit / Base;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const unsigned digit = digitValue<Base>(text[i]);
        if (digit >= Base || value > maxBeforeDigit || value * Base > limit - digit)
            return std::nullopt;
        value = value * Base + digit;
    }
    return value;
}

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
    bool hex = false;
    if (i < n && text[i] == Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == Char('x') || text[i] == Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == Char('0') && (text[i + 1] == Char('x') || text[i + 1] == Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    // The magnitude may reach one more than the largest value: the most negative value.
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t limit = negative ? kMax + 1 : kMax;
    const std::optional<std::uint64_t> value = hex ? magnitude<16>(text, i, n, limit) : magnitude<10>(text, i, n, limit);
    if (!value)
        return std::nullopt;
    if (negative)
        return *value == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(*value);
    return std::int64_t(*value);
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
