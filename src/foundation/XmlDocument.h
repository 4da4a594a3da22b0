#pragma once
// The XML document through which every XML file of the program is read and written.
// Reading refuses a document that is not well-formed as a whole (XmlWellFormed.h) before it
// builds the tree, so no file is ever read in part.
// The root of a file is its first element: an XML declaration, a document type, comments and
// processing instructions ahead of it are read and passed over, as every XML tool writes a
// declaration first.
// Writing produces UTF-8 without a declaration, atomically (temporary file, then rename).
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>
#include <pugixml.hpp>

namespace marvex {

class XmlDocument {
public:
    // Drops the old tree and parses the file, which may hold at most kXmlFileLimit bytes
    // (foundation/Files.h). On failure the document is empty and the error is a readable
    // reason (the parser's with line and column, the file system's, or the refusal).
    Result<> loadFromFile(const QString& path);
    // Writes the tree to path, replacing the file in one step. On failure the old file is
    // untouched.
    Result<> saveToFile(const QString& path) const;
    // The serialized text, as saveToFile writes it.
    QByteArray toBytes() const;

    void clear();
    // The root element: the first top-level element; empty when none.
    pugi::xml_node root() const;
    // Appends a new root element / a top-level comment.
    pugi::xml_node addRoot(const char* name);
    void addComment(const QString& text);

    // The loaded file's bytes as parsing in place left them. The tree's names and texts lie
    // inside them, unless the file had to be converted to UTF-8 first.
    std::string_view parsedBytes() const { return {text_.constData(), std::size_t(text_.size())}; }

    pugi::xml_document& doc() { return doc_; }
    const pugi::xml_document& doc() const { return doc_; }

    // The child element of that exact name, or an empty node.
    static pugi::xml_node child(pugi::xml_node parent, const char* name);
    // The text of the named child element; nullopt when the element is missing or parent
    // is not an element.
    static std::optional<QString> childText(pugi::xml_node parent, const char* name);
    // The value of the named attribute; nullopt when the element lacks it.
    static std::optional<QString> attribute(pugi::xml_node element, const char* name);
    // A text of the loaded tree (UTF-8 up to its zero byte) with every character it holds, a
    // U+FEFF at its start included, which QString::fromUtf8 would drop as a byte-order mark:
    // a value read from a file is the value written into it.
    static QString textOf(const char* utf8);
    // Appends a child element holding text.
    static pugi::xml_node addTextChild(pugi::xml_node parent, const char* name, const QString& text);
    static void setAttribute(pugi::xml_node element, const char* name, const QString& value);

private:
    // The loaded file's bytes, parsed in place: the tree's names and texts point into them,
    // so they live as long as the tree (declared first, destroyed last).
    QByteArray text_;
    pugi::xml_document doc_;
};

// The position of the first character that an XML 1.0 document cannot hold, neither as it is
// nor as a character reference: NUL and the other control characters below U+0020 except tab,
// line feed and carriage return, U+FFFE, U+FFFF and a surrogate that is not part of a pair.
// nullopt when the text holds none. A value holding one would make the written file
// unreadable for every reader, this program's included.
std::optional<qsizetype> firstCharacterXmlCannotHold(QStringView text);
// How a message names such a character: "U+" and four upper-case hexadecimal digits ("U+0001").
QString characterName(QChar c);

} // namespace marvex
