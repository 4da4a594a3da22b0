#include "foundation/XmlDocument.h"

#include "foundation/Files.h"
#include "foundation/XmlWellFormed.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

namespace marvex {

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

// Collects the written document. A carriage return can reach element text only through the
// reference &#13; (reading turns every raw line end into a line feed), and pugixml writes it back
// raw, where the next reading would turn it into a line feed. Writing the reference again keeps
// the value as it was read.
class ByteWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override
    {
        const char* bytes = static_cast<const char*>(data);
        const char* end = bytes + size;
        for (const char* cr = std::find(bytes, end, '\r'); cr != end; cr = std::find(bytes, end, '\r')) {
            out.append(bytes, qsizetype(cr - bytes));
            out.append("&#13;");
            bytes = cr + 1;
        }
        out.append(bytes, qsizetype(end - bytes));
    }

    QByteArray out;
};

} // namespace

Result<> XmlDocument::loadFromFile(const QString& path)
{
    clear();
    Result<QByteArray> bytes = readWholeFile(path, kXmlFileLimit);
    if (!bytes)
        return fail(bytes.error());
    // The strict check first: the tree below is built only from a well-formed document.
    if (Result<> wellFormed = checkWellFormed(std::string_view(bytes->constData(), std::size_t(bytes->size())), path);
        !wellFormed)
        return wellFormed;
    text_ = std::move(*bytes);
    // Parsed where it lies: the tree keeps pointers into text_ instead of a copy of it. A
    // well-formed document always parses; should the tree builder still refuse one, the
    // document is refused rather than read in part.
    const pugi::xml_parse_result result = doc_.load_buffer_inplace(text_.data(), size_t(text_.size()), kParseOptions);
    if (!result) {
        clear();
        return fail(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(result.description())));
    }
    return {};
}

QByteArray XmlDocument::toBytes() const
{
    ByteWriter writer;
    doc_.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}

Result<> XmlDocument::saveToFile(const QString& path) const
{
    return writeFileAtomically(path, toBytes());
}

void XmlDocument::clear()
{
    doc_.reset();
    text_.clear();
}

pugi::xml_node XmlDocument::root() const
{
    for (pugi::xml_node node = doc_.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element)
            return node;
    }
    return {};
}

pugi::xml_node XmlDocument::addRoot(const char* name)
{
    return doc_.append_child(name);
}

void XmlDocument::addComment(const QString& text)
{
    doc_.append_child(pugi::node_comment).set_value(text.toUtf8().constData());
}

pugi::xml_node XmlDocument::child(pugi::xml_node parent, const char* name)
{
    if (parent.type() != pugi::node_element)
        return {};
    return parent.child(name);
}

std::optional<QString> XmlDocument::childText(pugi::xml_node parent, const char* name)
{
    const pugi::xml_node node = child(parent, name);
    if (!node)
        return std::nullopt;
    return textOf(node.child_value());
}

std::optional<QString> XmlDocument::attribute(pugi::xml_node element, const char* name)
{
    const pugi::xml_attribute attr = element.attribute(name);
    if (!attr)
        return std::nullopt;
    return textOf(attr.value());
}

QString XmlDocument::textOf(const char* utf8)
{
    // Only a text that starts with the first byte of U+FEFF needs the decoder that keeps it.
    if (static_cast<unsigned char>(utf8[0]) != 0xEF)
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8));
}

pugi::xml_node XmlDocument::addTextChild(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node node = parent.append_child(name);
    node.text().set(text.toUtf8().constData());
    return node;
}

void XmlDocument::setAttribute(pugi::xml_node element, const char* name, const QString& value)
{
    element.append_attribute(name).set_value(value.toUtf8().constData());
}

std::optional<qsizetype> firstCharacterXmlCannotHold(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                return i;
        } else if (c == 0xFFFE || c == 0xFFFF || QChar::isLowSurrogate(c)) {
            return i; // no character, or the second half of a pair without its first
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return i;
            ++i; // a pair: a character above U+FFFF, which XML holds
        }
    }
    return std::nullopt;
}

QString characterName(QChar c)
{
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace marvex
