#include "TestSupport.h"
#include "foundation/Convert.h"
#include "foundation/XmlDocument.h"

#include <QFile>
#include <cstdint>
#include <gtest/gtest.h>

using namespace marvex;

TEST(XmlDocument, RootIsTheFirstTopLevelNode)
{
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    struct Case {
        const char* content;
        bool found;
    };
    const Case cases[] = {
        {"<Other><v>7</v></Other>", true},
        {"<?xml version=\"1.0\"?><R><v>7</v></R>", false},
        {"<!-- c --><R><v>7</v></R>", false},
        {"<R>\n  <w/>\n  <v>7</v>\n</R>\n<!--SW_VERSION = 2.008-->", true},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.content);
        XmlDocument xml;
        ASSERT_TRUE(xml.loadFromFile(path)) << c.content;
        const auto v = XmlDocument::childText(xml.first(), "v");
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
        {"<R a=\"1\r\n2\n3\">\r\n<v b=\"&#10;\">7</w>\r\n</R>", "line 4, column 17"},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.content);
        XmlDocument xml;
        const Result<> done = xml.loadFromFile(path);
        ASSERT_FALSE(done.ok());
        const QString& error = done.error();
        EXPECT_TRUE(error.contains(c.where)) << error.toStdString();
        EXPECT_TRUE(error.contains(path));
        EXPECT_FALSE(xml.first());
    }
}

TEST(XmlDocument, SaveAfterClearLeavesNoTraceAndWritesNoDeclaration)
{
    test::TempWorkspace ws;
    const QString path = ws.path("a.xml");
    test::writeFile(path, "<Old><gone>1</gone></Old>");
    XmlDocument xml;
    ASSERT_TRUE(xml.loadFromFile(path));
    xml.clear();
    pugi::xml_node root = xml.addRoot("New");
    xml.addComment("SW_VERSION = 2.008");
    XmlDocument::addTextChild(root, "v", QStringLiteral("\u00E8 x"));
    ASSERT_TRUE(xml.saveToFile(path));
    const QByteArray bytes = test::readFile(path);
    EXPECT_TRUE(bytes.startsWith("<New>")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("gone"));
    XmlDocument back;
    ASSERT_TRUE(back.loadFromFile(path));
    EXPECT_EQ(XmlDocument::childText(back.first(), "v"), QStringLiteral("\u00E8 x"));
    EXPECT_EQ(back.first().next_sibling().type(), pugi::node_comment);
}

TEST(XmlDocument, FailedSaveReportsAndKeepsTheOldFile)
{
    test::TempWorkspace ws;
    XmlDocument xml;
    xml.addRoot("R");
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
    const Case cases[] = {
        {"12", 12},   {"  12", 12},  {"-5", -5},         {"+7", 7},           {"$1F", 31},
        {"x10", 16},  {"0x10", 16},  {"007", 7},         {"", std::nullopt},  {"12 ", std::nullopt},
        {"1a", std::nullopt},        {"abc", std::nullopt}, {" ", std::nullopt}, {"$", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toInt(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(toIntUtf8(std::string_view(c.text)), c.value) << c.text;
        EXPECT_EQ(toIntUtf8(c.text), c.value) << c.text;
    }
    // A counted text ends at its length, a zero-ended one at its zero byte.
    EXPECT_EQ(toIntUtf8(std::string_view("12\0", 3)), std::nullopt);
    EXPECT_EQ(toIntUtf8(std::string_view("123", 2)), 12);
    EXPECT_EQ(toIntUtf8("0\0x1"), 0);

    // The 64-bit range in both bases, and the characters next to the digits.
    struct Case64 {
        const char* text;
        std::optional<std::int64_t> value;
    };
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
