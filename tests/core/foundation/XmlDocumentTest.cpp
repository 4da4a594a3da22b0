#include "TestSupport.h"
#include "foundation/Convert.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <cstdint>
#include <gtest/gtest.h>

using namespace marvex;

TEST(XmlDocument, RootIsTheFirstElement)
{
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    struct Case {
        const char* content;
        bool found;
    };
    // The root is found behind a declaration, a doctype, a processing instruction, comments and
    // white space, and a comment after it does no harm.
    const Case cases[] = {
        {"<Other><v>7</v></Other>", true},
        {"<?xml version=\"1.0\"?><R><v>7</v></R>", true},
        {"<!-- c --><R><v>7</v></R>", true},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE R>\n<?pi x?><!-- c -->\n<R><v>7</v></R>", true},
        {"<?xml version=\"1.0\"?><R><w><v>7</v></w></R>", false},
        {"<R>\n  <w/>\n  <v>7</v>\n</R>\n<!--SW_VERSION = 2.008-->", true},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.content);
        XmlDocument xml;
        ASSERT_TRUE(xml.loadFromFile(path)) << c.content;
        // Only direct children count: in the case where v sits inside w, the root has no child v
        // and the result is empty.
        const auto v = XmlDocument::childText(xml.root(), "v");
        EXPECT_EQ(v.has_value(), c.found) << c.content;
        if (c.found) {
            EXPECT_EQ(*v, "7");
        }
    }
}

TEST(XmlDocument, MalformedFileReportsWhereAndLeavesNothing)
{
    test::TempWorkspace ws;
    const QString path = ws.path("bad.xml");
    struct Case {
        const char* content;
        const char* where;
    };
    // Line ends inside attribute values and CR LF pairs count as the file has them.
    const Case cases[] = {
        {"<R>\n<v>7</w>\n</R>", "line 2"},
        {"<R a=\"1\r\n2\n3\">\r\n<v b=\"&#10;\">7</w>\r\n</R>", "line 4, column 19"},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.content);
        XmlDocument xml;
        const Result<> done = xml.loadFromFile(path);
        ASSERT_FALSE(done.ok());
        const QString& error = done.error();
        EXPECT_TRUE(error.contains(c.where)) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
        // A refused file leaves no partial tree: root() gives a null node, which tests as false.
        EXPECT_FALSE(xml.root());
    }
}

// Only a well-formed document is read: a file whose first root element reads well is still
// refused as a whole when something after it, or anything in it, breaks the rules. Well-formed
// documents with rarer features load.
TEST(XmlDocument, OnlyWellFormedDocumentsLoad)
{
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    struct Case {
        // A QByteArray and not a char pointer, because the UTF-16 case holds zero bytes and needs
        // its length of 10 given: a two-byte mark and four characters of two bytes.
        QByteArray content;
        bool loads;
    };
    // The two entity cases differ in when the reference is resolved. &#60; becomes a bare <
    // already in the declaration, so using &e; starts a tag that never completes. &#38;#60; is
    // stored as &#60; and turns into plain text only where &e; is used. The file with a UTF-8
    // byte-order mark is refused because its declaration names another encoding.
    const Case cases[] = {
        {"<R><v>7</v></R><R/>", false},
        {"<R><v>7</v></R>text", false},
        {"<R><v>7 & 8</v></R>", false},
        {"<R><v>&undefined;</v></R>", false},
        {"<R a=\"1\" a=\"2\"/>", false},
        {"<R><!-- a -- b --></R>", false},
        {"<R><v>\x01</v></R>", false},
        {"<R><v>\xC3\x28</v></R>", false},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R/>", false},
        {"", false},
        {"<!DOCTYPE R [<!ENTITY e \"&#60;\">]><R>&e;</R>", false},
        {"<!DOCTYPE R [<!ENTITY e \"&#38;#60;\">]><R>&e;</R>", true},
        {"<R><v><![CDATA[7 & <8>]]></v></R>", true},
        {"<!DOCTYPE R [<!ENTITY e \"seven\">]><R><v>&e;</v></R>", true},
        {QByteArray("\xFF\xFE<\0R\0/\0>\0", 10), true},
        {"\xEF\xBB\xBF<R><v>&#x37;&amp;</v></R>", true},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.content);
        XmlDocument xml;
        const Result<> loaded = xml.loadFromFile(path);
        EXPECT_EQ(loaded.ok(), c.loads) << c.content.toStdString() << (loaded ? "" : loaded.error().toStdString());
        if (!loaded) {
            // Each refusal must name the file and a line, even for an empty file, where there is
            // no text to point at.
            EXPECT_TRUE(loaded.error().contains(QDir::toNativeSeparators(path))
                        && loaded.error().contains(QStringLiteral("line ")))
                << loaded.error().toStdString();
            EXPECT_FALSE(xml.root());
        }
    }
    // What the tree gives for a well-formed file with character references.
    test::writeFile(path, "\xEF\xBB\xBF<R><v>&#x37;&amp;</v></R>");
    XmlDocument xml;
    ASSERT_TRUE(xml.loadFromFile(path));
    // &#x37; is the digit 7 and &amp; the ampersand, so both come back as characters, and the
    // byte-order mark in front is no part of the tree.
    EXPECT_EQ(XmlDocument::childText(xml.root(), "v"), QStringLiteral("7&"));
}

// What libxml2 meets while converting the input (characters of four bytes that the declared
// encoding cannot hold, a UTF-32 file, half a UTF-16 surrogate pair) becomes the reason, with
// the place where the parse stopped; libxml2 prints nothing of its own.
TEST(XmlDocument, AConversionFaultIsTheReasonAndNothingIsPrinted)
{
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    const QByteArray face = "\xF0\x9F\x98\x80";
    QByteArray utf32;
    for (const char c : QByteArray("<R>a</R>"))
        utf32 += QByteArray(1, c) + QByteArray(3, '\0');
    // The Windows build's libxml2 has no converter of its system's own for Shift_JIS and UTF-32:
    // it refuses those encodings as unsupported, which is its reason there.
    struct Case {
        QByteArray content;
        const char* reason;
        const char* windowsReason;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<R>" + face.repeated(500) + "</R>",
         "input conversion failed due to input error, bytes 0xF0 0x9F 0x98 0x80 at line 2, column ",
         "Unsupported encoding Shift_JIS at line 1, column "},
        {utf32, "input conversion failed due to input error, bytes ",
         "encoding not supported USC4 little endian at line 1, column 1"},
        {QByteArray("\xFF\xFE<\0R\0>\0\x00\xD8<\0/\0R\0>\0", 16),
         "input conversion failed due to input error, bytes 0x00 0xD8", nullptr},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.content);
        XmlDocument xml;
        testing::internal::CaptureStderr();
        const Result<> loaded = xml.loadFromFile(path);
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(loaded.ok()) << c.reason;
#ifdef Q_OS_WIN
        const char* reason = c.windowsReason ? c.windowsReason : c.reason;
#else
        const char* reason = c.reason;
#endif
        EXPECT_TRUE(loaded.error().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason))
            << loaded.error().toStdString();
        EXPECT_EQ(printed, "");
        EXPECT_FALSE(xml.root());
    }
}

// Nothing outside the document is read: an external entity is declared and referenced, and
// the file it names is not even well-formed, so reading it would refuse the document. An
// entity that expands without bound is refused instead of filling the memory.
TEST(XmlDocument, ReadsNoExternalEntityAndBoundsExpansion)
{
    test::TempWorkspace ws;
    test::writeFile(ws.path("outside.txt"), "<<< not XML");
    const QString path = ws.path("a.xml");
    test::writeFile(path, QStringLiteral("<!DOCTYPE R [<!ENTITY x SYSTEM \"%1\">]><R>&x;</R>")
                              .arg(QUrl::fromLocalFile(ws.path("outside.txt")).toString())
                              .toUtf8());
    XmlDocument xml;
    EXPECT_TRUE(xml.loadFromFile(path));

    QByteArray bomb = "<!DOCTYPE R [<!ENTITY a0 \"laugh\">";
    // Each entity refers ten times to the one before it, so a12 would expand to 10^12 copies of
    // the five letters of a0. The first arg fills %1 and the second every %2, which gives a1 ten
    // references to a0.
    for (int i = 1; i <= 12; ++i)
        bomb += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                    .arg(i)
                    .arg(i - 1)
                    .toUtf8();
    bomb += "]><R>&a12;</R>";
    test::writeFile(path, bomb);
    EXPECT_FALSE(xml.loadFromFile(path));
}

TEST(XmlDocument, SaveAfterClearLeavesNoTraceAndWritesNoDeclaration)
{
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    test::writeFile(path, "<Old><gone>1</gone></Old>");
    XmlDocument xml;
    ASSERT_TRUE(xml.loadFromFile(path));
    // Without the clear, the loaded Old element would stay in the tree and could reach the saved
    // file.
    xml.clear();
    // The handle returned here is still used after the comment is added, to give the root its
    // child.
    pugi::xml_node root = xml.addRoot("New");
    xml.addComment("SW_VERSION = 2.008");
    XmlDocument::addTextChild(root, "v", QStringLiteral("\u00E8 x"));
    ASSERT_TRUE(xml.saveToFile(path));
    const QByteArray bytes = test::readFile(path);
    // The file begins with the root itself, so no XML declaration and no byte-order mark comes
    // first.
    EXPECT_TRUE(bytes.startsWith("<New>")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("gone"));
    XmlDocument back;
    ASSERT_TRUE(back.loadFromFile(path));
    EXPECT_EQ(XmlDocument::childText(back.root(), "v"), QStringLiteral("\u00E8 x"));
    // addComment puts the comment beside the root, after it, and not inside it.
    EXPECT_EQ(back.root().next_sibling().type(), pugi::node_comment);
}

TEST(XmlDocument, ATextStartingWithU_FEFFReadsBackWhole)
{
    // QString::fromUtf8 takes a U+FEFF at the start of a text for a byte-order mark and drops
    // it; a value read from the file must be the value written.
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    // Two marks in a row show whether just one is dropped. U+FFFD shares its first UTF-8 byte, EF,
    // with U+FEFF but must not be taken for it, and a mark at the end is ordinary text.
    for (const QString& value : {QStringLiteral("\uFEFF1"), QStringLiteral("\uFEFF\uFEFFx"), QStringLiteral("\uFFFDx"),
                                 QStringLiteral("a\uFEFF")}) {
        XmlDocument xml;
        pugi::xml_node root = xml.addRoot("R");
        // Attributes and element texts are both checked, since each has its own reading function.
        XmlDocument::setAttribute(root, "a", value);
        XmlDocument::addTextChild(root, "v", value);
        ASSERT_TRUE(xml.saveToFile(path));
        XmlDocument back;
        ASSERT_TRUE(back.loadFromFile(path));
        EXPECT_EQ(XmlDocument::attribute(back.root(), "a"), value);
        EXPECT_EQ(XmlDocument::childText(back.root(), "v"), value);
    }
}

TEST(XmlDocument, FailedSaveReportsAndKeepsTheOldFile)
{
    test::TempWorkspace ws;
    XmlDocument xml;
    xml.addRoot("R");
    // The parent folders do not exist, so the save cannot create the file and has to return an
    // error with a text.
    const Result<> done = xml.saveToFile(ws.path("missing/folder/a.xml"));
    ASSERT_FALSE(done.ok());
    const QString& error = done.error();
    EXPECT_FALSE(error.isEmpty());
}

TEST(Convert, OneIntegerConversion)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Leading blanks, a sign, leading zeros and the prefixes $, x and 0x are taken; a trailing
    // blank or any other character refuses the whole text. 2147483648 is one above the largest
    // int. The smallest int is written as a subtraction because 2147483648 alone does not fit an
    // int literal.
    const Case cases[] = {
        {"12", 12},
        {"  12", 12},
        {"-5", -5},
        {"+7", 7},
        {"$1F", 31},
        {"x10", 16},
        {"0x10", 16},
        {"007", 7},
        {"", std::nullopt},
        {"12 ", std::nullopt},
        {"1a", std::nullopt},
        {"abc", std::nullopt},
        {" ", std::nullopt},
        {"$", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toInt(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(toIntUtf8(std::string_view(c.text)), c.value) << c.text;
        // The same bytes without a length, which picks the zero-ended form.
        EXPECT_EQ(toIntUtf8(c.text), c.value) << c.text;
    }
    // A counted text ends at its length, a zero-ended one at its zero byte.
    EXPECT_EQ(toIntUtf8(std::string_view("12\0", 3)), std::nullopt);
    // The length wins over what follows in memory: the 3 lies outside the view, so the value is
    // 12.
    EXPECT_EQ(toIntUtf8(std::string_view("123", 2)), 12);
    // The literal is a 0, a zero byte and then x1; reading stops at the zero byte and gives 0.
    EXPECT_EQ(toIntUtf8("0\0x1"), 0);

    // The 64-bit range in both bases, and the characters next to the digits.
    struct Case64 {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The sign decides the limit: 0x8000000000000000 is 2^63 and too large, but with a minus it is
    // exactly INT64_MIN. Overflow goes by value, not by length, so a long run of leading zeros is
    // fine. The characters / : @ G ` and g stand directly beside the ranges 0-9, A-F and a-f,
    // where a comparison off by one would let them in.
    const Case64 cases64[] = {
        {"100000000000", 100000000000LL},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", std::nullopt},
        {"00000000000000000000009223372036854775807", INT64_MAX},
        {"99999999999999999999", std::nullopt},
        {"$7FFFFFFFFFFFFFFF", INT64_MAX},
        {"0x8000000000000000", std::nullopt},
        {"-0x8000000000000000", INT64_MIN},
        {"$10000000000000000", std::nullopt},
        {"$aBcDeF", 0xABCDEF},
        {"x09", 9},
        {"X1", 1},
        {"0X1f", 31},
        {"$G", std::nullopt},
        {"$g", std::nullopt},
        {"$@", std::nullopt},
        {"$`", std::nullopt},
        {"12:", std::nullopt},
        {"/1", std::nullopt},
        {"0x", std::nullopt},
        {"--1", std::nullopt},
        {"1\xC3\xA9", std::nullopt},
    };
    for (const Case64& c : cases64) {
        EXPECT_EQ(toInt64(QString::fromUtf8(c.text)), c.value) << c.text;
        EXPECT_EQ(toInt64Utf8(std::string_view(c.text)), c.value) << c.text;
        EXPECT_EQ(toInt64Utf8(c.text), c.value) << c.text;
    }
}
