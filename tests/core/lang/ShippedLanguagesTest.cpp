// The language files and flag pictures shipped in the repository's languages folder: each file
// sets every entry of the table, keeps the blanks that joined fragments and group captions rely
// on, and is written like the template; English.lng is the template of the built-in texts.
#include "TestSupport.h"
#include "core/lang/BuiltinMessages.h"
#include "core/lang/LanguageTemplate.h"
#include "core/lang/MessageTable.h"

#include <QDir>
#include <QRegularExpression>
#include <cctype>
#include <gtest/gtest.h>

namespace marvex {
namespace {

QString shippedDir()
{
    return test::fixturePath(QStringLiteral("../languages"));
}

QString shippedFile(const QString& name)
{
    return QDir(shippedDir()).filePath(name);
}

QStringList shippedLanguages()
{
    QStringList names = QDir(shippedDir()).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (QString& n : names)
        n.chop(4);
    return names;
}

std::vector<std::string> shippedLanguageParams()
{
    std::vector<std::string> params;
    for (const QString& n : shippedLanguages())
        params.push_back(n.toStdString());
    return params;
}

const QString kSentinel = QStringLiteral("\x01unset");

// A table whose every entry holds the sentinel, then the file applied on top.
MessageTable loadOntoSentinels(const QString& path)
{
    MessageTable table;
    table.Load_Default_Messages();
    for (int i = 0; i < table.Message_Count(); ++i)
        table.replace(i, kSentinel);
    const Result<> loaded = table.Load_Language_File(path);
    EXPECT_TRUE(loaded.ok()) << loaded.error().toStdString();
    return table;
}

bool blankAtStart(const QString& s)
{
    return !s.isEmpty() && s.front().unicode() <= 32;
}

bool blankAtEnd(const QString& s)
{
    return !s.isEmpty() && s.back().unicode() <= 32;
}

class ShippedLanguage : public ::testing::TestWithParam<std::string> {
protected:
    QString name() const { return QString::fromStdString(GetParam()); }
    QString path() const { return shippedFile(name() + QStringLiteral(".lng")); }
};

TEST_P(ShippedLanguage, SetsEveryEntryWithTheBlanksAtTheSameEndsAsEnglish)
{
    const MessageTable table = loadOntoSentinels(path());
    ASSERT_EQ(table.Message_Count(), int(kMessageCount));
    for (int i = 0; i < table.Message_Count(); ++i) {
        const QString& text = table.msg(i);
        const QString english = QString::fromUtf8(kBuiltinMessages[size_t(i)]);
        EXPECT_NE(text, kSentinel) << "message " << i << " not set";
        EXPECT_FALSE(text.isEmpty()) << "message " << i << " empty";
        EXPECT_EQ(blankAtStart(text), blankAtStart(english)) << "message " << i << ": \"" << text.toStdString() << '"';
        EXPECT_EQ(blankAtEnd(text), blankAtEnd(english)) << "message " << i << ": \"" << text.toStdString() << '"';
    }
}

// The values joined at run time stand as %1, %2, ...: a translation that loses or adds one
// would show a raw placeholder or drop a value.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    QStringList found;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

TEST_P(ShippedLanguage, KeepsThePlaceholdersOfEnglish)
{
    const MessageTable table = loadOntoSentinels(path());
    for (int i = 0; i < table.Message_Count(); ++i)
        EXPECT_EQ(placeholders(table.msg(i)), placeholders(QString::fromUtf8(kBuiltinMessages[size_t(i)])))
            << "message " << i << ": \"" << table.msg(i).toStdString() << '"';
}

// UTF-8 with a byte-order mark, CR LF, comment lines, then "STRnnn = ¶text¶" for every index in
// order. A pilcrow or "/#/" inside a text would silently cut it short when loaded.
TEST_P(ShippedLanguage, IsWrittenLikeTheTemplate)
{
    const QByteArray bytes = test::readFile(path());
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << "not valid UTF-8";
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();

    static const QRegularExpression entry(QStringLiteral("^STR(\\d{3,}) = \u00B6([^\u00B6]*)\u00B6$"));
    int next = 0;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << "bare line end";
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch m = entry.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), next) << line.toStdString();
        EXPECT_FALSE(m.captured(2).contains(QLatin1String("/#/"))) << line.toStdString();
        ++next;
    }
    EXPECT_EQ(next, int(kMessageCount));
}

// A Windows bitmap file: "BM", its own length in bytes 2-5 (little-endian) and a picture that
// is not empty (width and height in bytes 18-25 of the info header).
bool isBitmap(const QString& path)
{
    const QByteArray b = test::readFile(path);
    auto word = [&b](int at) {
        return qint32(quint8(b[at]) | quint8(b[at + 1]) << 8 | quint8(b[at + 2]) << 16 | quint8(b[at + 3]) << 24);
    };
    return b.size() >= 26 && b.startsWith("BM") && word(2) == b.size() && word(18) > 0 && word(22) != 0;
}

TEST_P(ShippedLanguage, HasAFlagPicture)
{
    EXPECT_TRUE(isBitmap(shippedFile(name() + QStringLiteral(".bmp"))));
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguage, ::testing::ValuesIn(shippedLanguageParams()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id = info.param;
                             for (char& c : id)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return id;
                         });

TEST(ShippedLanguages, EnglishIsTheTemplateOfTheBuiltInTexts)
{
    MessageTable builtIn;
    builtIn.Load_Default_Messages();
    EXPECT_EQ(test::readFile(shippedFile(QStringLiteral("English.lng"))), languageTemplate(builtIn));

    const MessageTable loaded = loadOntoSentinels(shippedFile(QStringLiteral("English.lng")));
    for (int i = 0; i < builtIn.Message_Count(); ++i)
        EXPECT_EQ(loaded.msg(i), builtIn.msg(i)) << "message " << i;
}

TEST(ShippedLanguages, FolderHoldsTheFiveLanguagesAndTheDefaultFlag)
{
    const QStringList names = shippedLanguages();
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"})
        EXPECT_TRUE(names.contains(QLatin1String(language))) << language;
    EXPECT_TRUE(isBitmap(shippedFile(QStringLiteral("DefaultFlag.bmp"))));
}

} // namespace
} // namespace marvex
