/*
 * Turns each XML text into an indented listing, one line per node, and compares the listings as
 * strings. The parser drops text that is only whitespace, so formatting does not matter, but the
 * order of attributes and of elements does. When the listings differ, both are put into the
 * failure message.
 */
#pragma once
// Element-by-element comparison of two XML texts: node kinds, names, values and attributes
// in document order; whitespace between elements does not count.
#include <QByteArray>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>

namespace marvex::test {

inline std::string describeTree(const pugi::xml_node& node, int depth = 0)
{
    std::string out;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        // The indent shows the nesting: an element a holding b, which holds a text, gives lines
        // indented by 0, 2 and 4 spaces. Without it a child and a following sibling would look
        // alike.
        out += std::string(size_t(depth) * 2, ' ');
        switch (n.type()) {
        case pugi::node_element:
            // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about "x" + std::string.
            out.append("<").append(n.name());
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                out.append(" ").append(a.name()).append("=\"").append(a.value()).append("\"");
            out.append(">\n").append(describeTree(n, depth + 1));
            break;
        case pugi::node_pcdata:
        // CDATA and plain text are listed alike, so they count as equal when their characters are.
        case pugi::node_cdata: out.append("text \"").append(n.value()).append("\"\n"); break;
        case pugi::node_comment: out.append("comment \"").append(n.value()).append("\"\n"); break;
        case pugi::node_declaration: out += "declaration\n"; break;
        default: out += "other node\n"; break;
        }
    }
    return out;
}

inline std::string describeXml(const QByteArray& bytes)
{
    pugi::xml_document doc;
    // Comments and the declaration are not part of parse_default and would otherwise be lost from
    // the listing.
    const auto result = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                        pugi::parse_default | pugi::parse_comments | pugi::parse_declaration);
    if (!result)
        return std::string("not well-formed: ") + result.description();
    return describeTree(doc);
}

inline ::testing::AssertionResult sameXml(const QByteArray& actual, const QByteArray& expected)
{
    const std::string a = describeXml(actual);
    const std::string e = describeXml(expected);
    if (a == e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual:\n" << a << "expected:\n" << e;
}

} // namespace marvex::test
