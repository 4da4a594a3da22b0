#include "foundation/Convert.h"

#include <limits>
#include <type_traits>

namespace marvex {

namespace {

// Sets digit to the value of the character in the base; false for any other character.
template <unsigned Base, typename Char>
bool digitOf(Char ch, unsigned& digit)
{
    const unsigned c = static_cast<std::make_unsigned_t<Char>>(ch);
    digit = c - unsigned('0');
    if (digit < 10u)
        return true;
    if constexpr (Base == 16) {
        const unsigned lower = c | 0x20u; // 'A'..'F' -> 'a'..'f'; nothing else lands there
        digit = lower - unsigned('a') + 10u;
        return lower - unsigned('a') < 6u;
    }
    return false;
}

// A text of known length (QString, std::string_view), or one that ends at its first zero
// byte. ends(i): whether position i lies past the last character; only asked for i up to
// the first position that ends the text.
template <typename Char>
struct CountedText {
    const Char* text;
    std::size_t size;
    bool ends(std::size_t i) const { return i >= size; }
    Char operator[](std::size_t i) const { return text[i]; }
};

struct ZeroEndedText {
    const char* text;
    bool ends(std::size_t i) const { return text[i] == '\0'; }
    char operator[](std::size_t i) const { return text[i]; }
};

// The digits from position i to the end as an unsigned magnitude no greater than limit;
// false for any other character or a larger value. The base is a constant, so no division
// is done at run time, and the first digits (as many as can never pass the limit) are taken
// without the overflow test.
template <unsigned Base, typename Text>
bool magnitude(const Text& text, std::size_t i, std::uint64_t limit, std::uint64_t& value)
{
    static_assert(Base == 10 || Base == 16);
    // 10^18 - 1 and 16^15 - 1 are below 2^63 - 1.
    const std::size_t safeEnd = i + (Base == 10 ? 18 : 15);
    std::uint64_t v = 0;
    for (; !text.ends(i); ++i) {
        unsigned digit;
        if (!digitOf<Base>(text[i], digit))
            return false;
        if (i >= safeEnd && (v > limit / Base || v * Base > limit - digit))
            return false;
        v = v * Base + digit;
    }
    value = v;
    return true;
}

// The conversion itself, on UTF-16 units or UTF-8 bytes alike: every character it accepts is
// ASCII, and a byte of a multi-byte UTF-8 sequence is refused like the character it encodes.
template <typename Text>
bool parse(const Text& text, std::int64_t& value)
{
    using Char = std::remove_cv_t<std::remove_reference_t<decltype(text[0])>>;
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t m;
    // Most texts are plain decimal numbers: straight to the digits.
    if (!text.ends(0) && text[0] >= Char('0') && text[0] <= Char('9')
        && !(text[0] == Char('0') && !text.ends(1) && (text[1] == Char('x') || text[1] == Char('X')))) {
        if (!magnitude<10>(text, 0, kMax, m))
            return false;
        value = std::int64_t(m);
        return true;
    }
    std::size_t i = 0;
    while (!text.ends(i) && text[i] == Char(' '))
        ++i;
    bool negative = false;
    if (!text.ends(i) && (text[i] == Char('-') || text[i] == Char('+'))) {
        negative = text[i] == Char('-');
        ++i;
    }
    bool hex = false;
    if (!text.ends(i) && (text[i] == Char('$') || text[i] == Char('x') || text[i] == Char('X'))) {
        hex = true;
        ++i;
    } else if (!text.ends(i) && text[i] == Char('0') && !text.ends(i + 1)
               && (text[i + 1] == Char('x') || text[i + 1] == Char('X'))) {
        hex = true;
        i += 2;
    }
    if (text.ends(i))
        return false;
    // The magnitude may reach one more than the largest value: the most negative value.
    const std::uint64_t limit = negative ? kMax + 1 : kMax;
    if (!(hex ? magnitude<16>(text, i, limit, m) : magnitude<10>(text, i, limit, m)))
        return false;
    if (!negative)
        value = std::int64_t(m);
    else
        value = m == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(m);
    return true;
}

} // namespace

bool parseInteger(QStringView text, std::int64_t& value)
{
    const auto* units = text.utf16();
    return parse(CountedText<std::remove_cv_t<std::remove_pointer_t<decltype(units)>>>{units, std::size_t(text.size())},
                 value);
}

bool parseInteger(std::string_view utf8, std::int64_t& value)
{
    return parse(CountedText<char>{utf8.data(), utf8.size()}, value);
}

bool parseInteger(const char* utf8, std::int64_t& value)
{
    return parse(ZeroEndedText{utf8}, value);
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
