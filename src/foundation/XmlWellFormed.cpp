#include "foundation/XmlWellFormed.h"

#include <QDir>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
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
    // Whether line and column are known: an error that libxml2 reports without its parser
    // context (a conversion of the input's encoding that failed) has no place of its own.
    bool placed = false;
    int line = 0;
    int column = 0;
    // What libxml2 wrote through its generic handler: the reason when nothing else was reported.
    QString generic;
};

// The check running on this thread. Errors inside an entity's replacement text come from a
// parser context of the parser's own, and a failed conversion of the input's encoding is
// reported without any context, so the record is found here rather than through the context.
thread_local FirstError* currentCheck = nullptr;

// A reason on one line: libxml2 ends its texts with a line feed and breaks some in two.
QString oneLine(const char* text)
{
    return QString::fromUtf8(text).simplified();
}

// Collects the first error of the parse: later ones are mostly consequences of it. When the
// first has no place, the next that has one gives it: after a failed conversion the parser
// reads what was converted and stops where the bytes that could not be converted begin.
void recordError(void*, xmlErrorPtr error)
{
    FirstError* first = currentCheck;
    if (first == nullptr || first->placed || error == nullptr || error->level < XML_ERR_ERROR)
        return;
    if (!first->set) {
        first->set = true;
        first->message = error->message ? oneLine(error->message) : QString();
        if (first->message.isEmpty())
            first->message = QStringLiteral("not well-formed");
    }
    if (error->ctxt != nullptr || error->line > 0) {
        first->placed = true;
        first->line = error->line;
        first->column = error->int2;
    }
}

// The few texts libxml2 writes straight to its generic handler, kept (a bounded piece of them)
// instead of printed.
void recordGeneric(void*, const char* format, ...)
{
    FirstError* first = currentCheck;
    if (first == nullptr || format == nullptr || first->generic.size() >= 200)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    first->generic = (first->generic + QString::fromUtf8(text)).simplified().left(200);
}

// For the time of one check, libxml2's handlers of the thread (through which it reports what
// it meets without a parser context) lead into the check's record: nothing of libxml2's is
// ever printed. The handlers found are put back after it.
class RoutedErrors {
public:
    explicit RoutedErrors(FirstError& first)
        : outer_(currentCheck)
        , structured_(xmlStructuredError)
        , structuredContext_(xmlStructuredErrorContext)
        , generic_(xmlGenericError)
        , genericContext_(xmlGenericErrorContext)
    {
        currentCheck = &first;
        xmlSetStructuredErrorFunc(nullptr, recordError);
        xmlSetGenericErrorFunc(nullptr, recordGeneric);
    }
    ~RoutedErrors()
    {
        xmlSetGenericErrorFunc(genericContext_, generic_);
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
        currentCheck = outer_;
    }
    RoutedErrors(const RoutedErrors&) = delete;
    RoutedErrors& operator=(const RoutedErrors&) = delete;

private:
    FirstError* outer_;
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
    xmlGenericErrorFunc generic_;
    void* genericContext_;
};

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

    FirstError first;
    bool wellFormed = false;
    {
        const RoutedErrors routed(first);
        xmlSAXHandler handler = checkingHandler();
        xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size()));
        if (ctxt == nullptr)
            return fail(located(path, QStringLiteral("out of memory"), 1, 1));
        xmlSAXHandlerPtr ownHandler = ctxt->sax;
        ctxt->sax = &handler;
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        xmlParseDocument(ctxt);
        wellFormed = ctxt->wellFormed != 0;
        if (first.set && !first.placed && ctxt->input != nullptr) {
            first.line = ctxt->input->line;
            first.column = ctxt->input->col;
        }
        ctxt->sax = ownHandler;
        if (ctxt->myDoc != nullptr)
            xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(ctxt);
    }

    if (!wellFormed) {
        if (!first.set)
            first.message = first.generic.isEmpty() ? QStringLiteral("not well-formed") : first.generic;
        return fail(located(path, first.message, first.line, first.column));
    }
    if (const std::optional<QString> conflict = byteOrderMarkConflict(bytes))
        return fail(located(path, *conflict, 1, 1));
    return {};
}

} // namespace marvex
