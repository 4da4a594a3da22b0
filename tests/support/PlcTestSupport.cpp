/*
 * Puts exported files before outside readers: PLCopen XML before libxml2's schema validator,
 * spreadsheets before a headless LibreOffice Calc. The schema check runs wholly in memory and
 * gathers the validator's messages into the assertion it returns. Both Calc helpers go through one
 * conversion, which starts a separate process with temporary folders and hands back the CSV bytes.
 * Failures are returned with their reason, so the calling test decides what they mean.
 */
#include "PlcTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <memory>

namespace marvex::test {

namespace {

// libxml2 calls this for each validation error; the untyped pointer is the string registered along
// with it in validPlcOpen.
void collect(void* errors, xmlErrorPtr error)
{
    auto* text = static_cast<std::string*>(errors);
    *text += "line " + std::to_string(error->line) + ": " + (error->message ? error->message : "?");
}

} // namespace

::testing::AssertionResult validPlcOpen(const QByteArray& document)
{
    // The schema is handed over in memory: the program's XML check lets libxml2 load no file
    // by itself.
    const QString schemaPath = fixturePath(QStringLiteral("support/plcopen/tc6_xml_v201.xsd"));
    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "the schema " << schemaPath.toStdString() << " is missing";
    const QByteArray schemaText = schemaFile.readAll();
    std::string errors;
    // The parser context reads from schemaText, so that buffer has to live until xmlSchemaParse is
    // done. The owners below are destroyed in reverse order, which frees the validator before the
    // schema it refers to.
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewMemParserCtxt(schemaText.constData(), int(schemaText.size())), xmlSchemaFreeParserCtxt);
    std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()), xmlSchemaFree);
    if (!schema)
        return ::testing::AssertionFailure() << "the schema " << schemaPath.toStdString() << " could not be read";
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validator.get(), collect, &errors);
    // XML_PARSE_NONET forbids network access, and with a null encoding libxml2 goes by the
    // document itself. "plcopen.xml" is only a name for messages; no such file is opened.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(document.constData(), int(document.size()), "plcopen.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return ::testing::AssertionFailure() << "not well-formed";
    // Zero means valid. A positive result is a validation error and -1 an internal one, so both
    // fail here, the latter possibly with no collected text.
    if (xmlSchemaValidateDoc(validator.get(), doc.get()) != 0)
        return ::testing::AssertionFailure() << "not valid against the PLCopen schema: " << errors;
    return ::testing::AssertionSuccess();
}

namespace {

// The file as LibreOffice Calc opens it (with the input filter given, if any), saved again as
// CSV: UTF-8, comma-separated, text in double quotes where needed.
Expected<QByteArray, QString> savedByCalcAsCsv(const QString& file, const QString& inputFilter)
{
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        return fail(
            QStringLiteral("LibreOffice Calc is not installed (scripts/setup installs libreoffice-calc-nogui)"));
    QTemporaryDir out;
    // A profile of its own keeps this run apart from a LibreOffice already open on the user's
    // profile, which would otherwise take over the request.
    QTemporaryDir profile;
    QProcess calc;
    calc.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    // 44: comma, 34: double quotes, 76: UTF-8, 1: from the first line.
    arguments << QStringLiteral("--convert-to") << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1")
              << QStringLiteral("--outdir") << out.path() << file;
    calc.start(office, arguments);
    // Waits up to three minutes. A program that could not be started also ends here, since
    // waitForFinished then returns false.
    if (!calc.waitForFinished(180000) || calc.exitStatus() != QProcess::NormalExit || calc.exitCode() != 0)
        return fail(QStringLiteral("Calc did not convert %1: %2").arg(file, QString::fromLocal8Bit(calc.readAll())));
    // Calc names its output after the input with the last suffix replaced: "a.b.xlsx" gives
    // "a.b.csv". Opening it is a check of its own, because soffice can exit with 0 without having
    // written anything.
    QFile csv(QDir(out.path()).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Calc wrote no CSV: %1").arg(QString::fromLocal8Bit(calc.readAll())));
    return csv.readAll();
}

} // namespace

Expected<QByteArray, QString> workbookAsCsv(const QString& xlsx)
{
    // Without an input filter Calc detects the workbook format itself.
    return savedByCalcAsCsv(xlsx, {});
}

Expected<QByteArray, QString> csvAsCalcOpensIt(const QString& csv)
{
    // As Calc's import dialog takes a file of commas and quotes in UTF-8.
    return savedByCalcAsCsv(csv, QStringLiteral("CSV:44,34,76,1"));
}

} // namespace marvex::test
