#include "foundation/XmlWellFormed.h"

#include <QDir>
#include <algorithm>
#include <cctype>
#include <climits>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <optional>
#include <string>

namespace marvex {

namespace {

struct FirstError {
    bool set = false;
    QString message;
    int line = 0;
    int column = 0;
};

// The check running on this thread. Errors inside an entity's replacement text come from a
// parser context of the parser's own, so the record is found here rather than through the
// context.
thread_local FirstError* currentCheck = nullptr;

// Collects the first error of the parse: later ones are mostly consequences of it.
void recordError(void*, xmlErrorPtr error)
{
    FirstError* first = currentCheck;
    if (first == nullptr || first->set || error == nullptr || error->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->message = QString::fromUtf8(error->message ? error->message : "not well-formed").trimmed();
    first->line = error->line;
    first->column = error->int2;
}

// Nothing outside the document is ever read, whatever it declares.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// The SAX handler of the check: the declarations of the internal subset are recorded (the
// entity rules need them), the content is only parsed, no tree is built and nothing external
// is resolved.
xmlSAXHandler checkingHandler()
{
    xmlSAXHandler h{};
    xmlSAXVersion(&h, 2);
    h.startElementNs = nullptr;
    h.endElementNs = nullptr;
    h.characters = nullptr;
    h.ignorableWhitespace = nullptr;
    h.cdataBlock = nullptr;
    h.comment = nullptr;
    h.processingInstruction = nullptr;
    h.reference = nullptr;
    h.resolveEntity = nullptr;
    h.externalSubset = nullptr;
    h.warning = nullptr;
    h.error = nullptr;
    h.fatalError = nullptr;
    h.serror = recordError;
    return h;
}

void initialiseOnce()
{
    static const bool done = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
        return true;
    }();
    (void)done;
}

// The value of the encoding declaration of an XML declaration whose characters are ASCII,
// or nullopt when there is none.
std::optional<std::string> declaredEncoding(const std::string& head)
{
    if (head.rfind("<?xml", 0) != 0 || head.size() < 6 || !std::isspace(static_cast<unsigned char>(head[5])))
        return std::nullopt;
    const std::size_t end = head.find("?>");
    const std::string decl = head.substr(0, end);
    const std::size_t at = decl.find("encoding");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t quote = decl.find_first_of("\"'", at);
    if (quote == std::string::npos)
        return std::nullopt;
    const std::size_t close = decl.find(decl[quote], quote + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return decl.substr(quote + 1, close - quote - 1);
}

bool startsWithNoCase(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

// A byte order mark names the encoding; a declaration that names another one is a fatal error
// (the parser itself trusts the mark and reads past the contradiction).
std::optional<QString> byteOrderMarkConflict(std::string_view bytes)
{
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    std::string head;
    std::string_view expected;
    if (starts("\xEF\xBB\xBF")) {
        head.assign(bytes.substr(3, 200));
        expected = "UTF-8";
    } else if (starts("\xFE\xFF") || starts("\xFF\xFE")) {
        const bool bigEndian = bytes[0] == '\xFE';
        for (std::size_t i = 2; i + 1 < bytes.size() && head.size() < 200; i += 2) {
            const char high = bytes[bigEndian ? i : i + 1];
            const char low = bytes[bigEndian ? i + 1 : i];
            head.push_back(high == 0 ? low : '\x7F');
        }
        expected = "UTF-16";
    } else {
        return std::nullopt;
    }
    const std::optional<std::string> declared = declaredEncoding(head);
    if (!declared || startsWithNoCase(*declared, expected))
        return std::nullopt;
    return QStringLiteral("the encoding declaration \"%1\" contradicts the %2 byte order mark")
        .arg(QString::fromLatin1(declared->c_str()), QString::fromLatin1(expected.data(), qsizetype(expected.size())));
}

QString located(const QString& path, const QString& reason, int line, int column)
{
    return QStringLiteral("%1: %2 at line %3, column %4")
        .arg(QDir::toNativeSeparators(path), reason)
        .arg(std::max(line, 1))
        .arg(std::max(column, 1));
}

} // namespace

Result<> checkWellFormed(std::string_view bytes, const QString& path)
{
    initialiseOnce();
    if (bytes.empty())
        return fail(located(path, QStringLiteral("the file is empty: a document needs a root element"), 1, 1));
    if (bytes.size() > std::size_t(INT_MAX))
        return fail(located(path, QStringLiteral("the file is too large to be read as XML"), 1, 1));

    xmlSAXHandler handler = checkingHandler();
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size()));
    if (ctxt == nullptr)
        return fail(located(path, QStringLiteral("out of memory"), 1, 1));
    FirstError first;
    xmlSAXHandlerPtr ownHandler = ctxt->sax;
    ctxt->sax = &handler;
    currentCheck = &first;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(ctxt);
    const bool wellFormed = ctxt->wellFormed != 0;
    currentCheck = nullptr;
    ctxt->sax = ownHandler;
    if (ctxt->myDoc != nullptr)
        xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);

    if (!wellFormed) {
        if (!first.set)
            first.message = QStringLiteral("not well-formed");
        return fail(located(path, first.message, first.line, first.column));
    }
    if (const std::optional<QString> conflict = byteOrderMarkConflict(bytes))
        return fail(located(path, *conflict, 1, 1));
    return {};
}

} // namespace marvex
