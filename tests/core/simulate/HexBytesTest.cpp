// The one reading of the hex bytes given to the output area.
#include "HexTexts.h"
#include "TestSupport.h"
#include "core/simulate/HexBytes.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Runs readHexBytes over tables of texts, where an accepted text must give exactly the listed
// bytes and a refused one an error, whose English wording is pinned for six of them.
TEST(HexBytes, TwoDigitsAByteInEitherCase)
{
    // The zero byte is given with its count, since QByteArray("\0") would stop at the terminator
    // and be empty.
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"00", QByteArray(1, '\0')},
        {"ff", QByteArray("\xff")},
        {"aBcD", QByteArray("\xab\xcd")},
        {"0102030405060708090a", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a")},
    };
    for (const auto& c : cases) {
        const Result<QByteArray> bytes = readHexBytes(QLatin1String(c.text), english());
        ASSERT_TRUE(bytes) << c.text << ": " << bytes.error().toStdString();
        EXPECT_EQ(*bytes, c.bytes) << c.text;
    }
}

TEST(HexBytes, RefusesEveryOtherTextWithItsReason)
{
    for (const QString& text : kTextsOfNoBytes)
        EXPECT_FALSE(readHexBytes(text, english())) << text.toStdString();
    // A character that is no digit is reported before an odd length: 0x1 has three characters, yet
    // its reason names the x.
    const struct {
        QString text;
        const char* reason;
    } reasons[] = {
        {QString(), "no bytes: two hex digits make a byte"},
        {QStringLiteral("a"), "a is one hex digit: two make a byte"},
        {QStringLiteral("abcde"), "abcde has 5 hex digits, an odd number: two make a byte"},
        {QStringLiteral("ab cd"), "ab cd: \" \" is not a hex digit (0 to 9, A to F)"},
        {QStringLiteral("0x1"), "0x1: \"x\" is not a hex digit (0 to 9, A to F)"},
        // A character outside the BMP is named whole, not by half of it.
        {QStringLiteral("a\U0001D7D8"), "a\U0001D7D8: \"\U0001D7D8\" is not a hex digit (0 to 9, A to F)"},
    };
    for (const auto& r : reasons) {
        const Result<QByteArray> bytes = readHexBytes(r.text, english());
        ASSERT_FALSE(bytes) << r.text.toStdString();
        // Read as UTF-8 because the last reason holds a character beyond Latin-1, which would
        // otherwise fall apart into four.
        EXPECT_EQ(bytes.error(), QString::fromUtf8(r.reason));
    }
}

} // namespace
} // namespace marvex::test
