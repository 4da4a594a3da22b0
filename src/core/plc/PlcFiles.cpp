#include "core/plc/PlcFiles.h"

#include "core/lang/MessageTable.h"
#include "core/plc/PlcXlsx.h"
#include "core/tables/Csv.h"
#include "foundation/Files.h"
#include "foundation/ProductIdentity.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace marvex {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString areaNote(const PlcVariableList& list, PlcArea area, const MessageTable& messages)
{
    return messages.msg(area == PlcArea::Input ? Msg::PlcInputAreaNote : Msg::PlcOutputAreaNote)
        .arg(list.bases.of(area));
}

QString header(const PlcVariableList& list, const MessageTable& messages)
{
    return messages.msg(Msg::PlcHeader).arg(list.configuration, QString::fromUtf8(ProductIdentity::kVersion));
}

bool hasVariables(const PlcVariableList& list, PlcArea area)
{
    return std::any_of(list.variables.begin(), list.variables.end(),
                       [area](const PlcVariable& v) { return v.area == area; });
}

// A text inside (* ... *): no comment may end or open within it.
QString inComment(QString text)
{
    text.replace(QStringLiteral("*)"), QStringLiteral("* )"));
    text.replace(QStringLiteral("(*"), QStringLiteral("( *"));
    return text;
}

// A line of the declarations that holds only a comment.
QString commentLine(const QString& text)
{
    return QStringLiteral("(* ") + inComment(text) + QStringLiteral(" *)") + kCrLf;
}

// The XHTML paragraph a PLCopen documentation element holds.
void addDocumentation(pugi::xml_node parent, const QString& text)
{
    pugi::xml_node p = parent.append_child("documentation").append_child("xhtml:p");
    p.append_attribute("xmlns:xhtml") = "http://www.w3.org/1999/xhtml";
    p.text().set(text.toUtf8().constData());
}

void addType(pugi::xml_node variable, const PlcVariable& v)
{
    pugi::xml_node type = variable.append_child("type");
    switch (v.type) {
    case PlcType::Bool: type.append_child("BOOL"); break;
    case PlcType::Byte: type.append_child("BYTE"); break;
    case PlcType::Word: type.append_child("WORD"); break;
    case PlcType::WordArray: {
        pugi::xml_node array = type.append_child("array");
        pugi::xml_node dimension = array.append_child("dimension");
        dimension.append_attribute("lower") = "0";
        dimension.append_attribute("upper") = QByteArray::number(v.count - 1).constData();
        array.append_child("baseType").append_child("WORD");
        break;
    }
    }
}

// A CSV field a spreadsheet program would take as a formula (a text starting with =, +, -, @,
// a tab or a carriage return, as a Mnemonic or a configuration's name may) gets a single quote
// in front, so that opening the table runs nothing. The .xlsx form holds every cell as text.
QString asCsvText(const QString& field)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!field.isEmpty() && kFormulaStarts.contains(field.front()))
        return QLatin1Char('\'') + field;
    return field;
}

QString tagType(PlcType type)
{
    switch (type) {
    case PlcType::Bool: return QStringLiteral("Bool");
    case PlcType::Byte: return QStringLiteral("Byte");
    default: return QStringLiteral("Word");
    }
}

// The tag table's CSV records.
QString tagTableCsvText(const PlcVariableList& list)
{
    QString text;
    for (QStringList row : tagTableRows(list)) {
        for (QString& field : row)
            field = asCsvText(field);
        text += csv::recordLine(row);
    }
    return text;
}

} // namespace

std::optional<PlcFormat> plcFormatOf(const QString& name, const QString& file)
{
    if (name == QLatin1String("plcopen"))
        return PlcFormat::PlcOpen;
    if (name == QLatin1String("st"))
        return PlcFormat::StructuredText;
    if (name == QLatin1String("tags"))
        return file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? PlcFormat::TagsCsv : PlcFormat::TagsXlsx;
    return std::nullopt;
}

PlcTarget plcTargetOf(PlcFormat format)
{
    if (format == PlcFormat::TagsXlsx || format == PlcFormat::TagsCsv)
        return {false, false};
    return {true, true};
}

QString plcFileExtension(PlcFormat format)
{
    switch (format) {
    case PlcFormat::PlcOpen: return QStringLiteral(".xml");
    case PlcFormat::StructuredText: return QStringLiteral(".st");
    case PlcFormat::TagsXlsx: return QStringLiteral(".xlsx");
    case PlcFormat::TagsCsv: return QStringLiteral(".csv");
    }
    return {};
}

QString plcFileName(const QString& chosen, PlcFormat format)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + plcFileExtension(format) : chosen;
}

bool plcFormatAvailable(PlcFormat format)
{
    return format != PlcFormat::TagsXlsx || xlsxWriterAvailable();
}

QString plcAddress(const PlcVariable& v, bool wordIndexed)
{
    const QString area = v.area == PlcArea::Input ? QStringLiteral("%I") : QStringLiteral("%Q");
    switch (v.type) {
    case PlcType::Bool:
        return area + (wordIndexed ? QStringLiteral("X") : QString()) + QString::number(v.byte) + QLatin1Char('.')
               + QString::number(v.bit);
    case PlcType::Byte: return area + QLatin1Char('B') + QString::number(v.byte);
    case PlcType::Word:
    case PlcType::WordArray: return area + QLatin1Char('W') + QString::number(wordIndexed ? v.byte / 2 : v.byte);
    }
    return {};
}

QString plcTypeName(const PlcVariable& v)
{
    switch (v.type) {
    case PlcType::Bool: return QStringLiteral("BOOL");
    case PlcType::Byte: return QStringLiteral("BYTE");
    case PlcType::Word: return QStringLiteral("WORD");
    case PlcType::WordArray: return QStringLiteral("ARRAY[0..%1] OF WORD").arg(v.count - 1);
    }
    return {};
}

QString plcConfigurationName(const PlcVariableList& list)
{
    const QString declarable =
        plcDeclarableName(list.configuration, QStringLiteral("Gateway_"), QStringLiteral("Gateway"));
    QSet<QString> names;
    for (const PlcVariable& v : list.variables)
        names.insert(v.name.toUpper());
    QString name = declarable;
    for (int attempt = 1; names.contains(name.toUpper()); ++attempt)
        name = declarable + QStringLiteral("_Gateway")
               + (attempt > 1 ? QLatin1Char('_') + QString::number(attempt) : QString());
    return name;
}

QByteArray plcOpenXml(const PlcVariableList& list, const QDateTime& created, const MessageTable& messages)
{
    XmlDocument doc;
    pugi::xml_node project = doc.addRoot("project");
    project.append_attribute("xmlns") = "http://www.plcopen.org/xml/tc6_0201";
    pugi::xml_node file = project.append_child("fileHeader");
    file.append_attribute("companyName") = "Marvex";
    file.append_attribute("productName") = "Marvex";
    file.append_attribute("productVersion") = ProductIdentity::kVersion;
    file.append_attribute("creationDateTime") =
        created.toTimeZone(QTimeZone::utc()).toString(Qt::ISODate).toUtf8().constData();
    XmlDocument::setAttribute(file, "contentDescription", header(list, messages));

    pugi::xml_node content = project.append_child("contentHeader");
    XmlDocument::setAttribute(content, "name", list.configuration);
    XmlDocument::addTextChild(content, "Comment", messages.msg(Msg::PlcWordAddresses));
    pugi::xml_node coordinates = content.append_child("coordinateInfo");
    for (const char* language : {"fbd", "ld", "sfc"}) {
        pugi::xml_node scaling = coordinates.append_child(language).append_child("scaling");
        scaling.append_attribute("x") = "1";
        scaling.append_attribute("y") = "1";
    }
    pugi::xml_node types = project.append_child("types");
    types.append_child("dataTypes");
    types.append_child("pous");

    pugi::xml_node configuration =
        project.append_child("instances").append_child("configurations").append_child("configuration");
    XmlDocument::setAttribute(configuration, "name", plcConfigurationName(list));
    // An area without variables has no list of them (a tool would declare an empty block):
    // the configuration's documentation says so.
    QStringList empty;
    for (const auto& [area, name] :
         {std::pair{PlcArea::Input, "PROFIBUS_Inputs"}, {PlcArea::Output, "PROFIBUS_Outputs"}}) {
        if (!hasVariables(list, area)) {
            empty << areaNote(list, area, messages) + QStringLiteral(". ") + messages.msg(Msg::PlcAreaWithoutVariables);
            continue;
        }
        pugi::xml_node vars = configuration.append_child("globalVars");
        vars.append_attribute("name") = name;
        for (const PlcVariable& v : list.variables) {
            if (v.area != area)
                continue;
            pugi::xml_node variable = vars.append_child("variable");
            XmlDocument::setAttribute(variable, "name", v.name);
            XmlDocument::setAttribute(variable, "address", plcAddress(v, list.target.wordIndexed));
            addType(variable, v);
            addDocumentation(variable, v.comment);
        }
        addDocumentation(vars, areaNote(list, area, messages));
    }
    if (!empty.isEmpty())
        addDocumentation(configuration, empty.join(QLatin1Char(' ')));
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + doc.toBytes();
}

QByteArray structuredText(const PlcVariableList& list, const MessageTable& messages)
{
    QString text;
    text += commentLine(header(list, messages));
    if (list.target.wordIndexed)
        text += commentLine(messages.msg(Msg::PlcWordAddresses));
    for (PlcArea area : {PlcArea::Input, PlcArea::Output}) {
        text += kCrLf + commentLine(areaNote(list, area, messages));
        // No block without variables: a tool refuses an empty one.
        if (!hasVariables(list, area)) {
            text += commentLine(messages.msg(Msg::PlcAreaWithoutVariables));
            continue;
        }
        text += QStringLiteral("VAR_GLOBAL") + kCrLf;
        for (const PlcVariable& v : list.variables) {
            if (v.area != area)
                continue;
            text += QStringLiteral("    %1 AT %2 : %3; (* %4 *)")
                        .arg(v.name, plcAddress(v, list.target.wordIndexed), plcTypeName(v), inComment(v.comment))
                    + kCrLf;
        }
        text += QStringLiteral("END_VAR") + kCrLf;
    }
    return text.toUtf8();
}

std::vector<QStringList> tagTableRows(const PlcVariableList& list)
{
    std::vector<QStringList> rows;
    rows.reserve(list.variables.size() + 1);
    rows.push_back({QStringLiteral("Name"), QStringLiteral("Path"), QStringLiteral("Data Type"),
                    QStringLiteral("Logical Address"), QStringLiteral("Comment")});
    for (const PlcVariable& v : list.variables)
        rows.push_back(
            {v.name, list.configuration, tagType(v.type), plcAddress(v, list.target.wordIndexed), v.comment});
    return rows;
}

QByteArray tagTableCsv(const PlcVariableList& list)
{
    return csv::withByteOrderMark(tagTableCsvText(list));
}

Result<> writePlcFile(const QString& path, PlcFormat format, const PlcVariableList& list, const QDateTime& created,
                      const MessageTable& messages)
{
    switch (format) {
    case PlcFormat::PlcOpen: return writeFileAtomically(path, plcOpenXml(list, created, messages));
    case PlcFormat::StructuredText: return writeFileAtomically(path, structuredText(list, messages));
    case PlcFormat::TagsCsv: return writeFileAtomically(path, tagTableCsv(list));
    case PlcFormat::TagsXlsx:
        if (!xlsxWriterAvailable())
            return fail(messages.msg(Msg::PlcXlsxUnavailable));
        return writeXlsx(path, QStringLiteral("PLC Tags"), tagTableRows(list), created);
    }
    return {};
}

QString plcPreview(PlcFormat format, const PlcVariableList& list, const QDateTime& created,
                   const MessageTable& messages, int lines)
{
    // Every variable takes a line at least, in list order: the first lines of the file come
    // from the first variables alone, however long the list.
    PlcVariableList first;
    first.configuration = list.configuration;
    first.bases = list.bases;
    first.target = list.target;
    first.variables.assign(list.variables.begin(),
                           list.variables.begin() + std::min<std::ptrdiff_t>(lines, std::ssize(list.variables)));
    QByteArray bytes;
    switch (format) {
    case PlcFormat::PlcOpen: bytes = plcOpenXml(first, created, messages); break;
    case PlcFormat::StructuredText: bytes = structuredText(first, messages); break;
    case PlcFormat::TagsXlsx:
    case PlcFormat::TagsCsv: bytes = tagTableCsvText(first).toUtf8(); break;
    }
    QStringList all = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")));
    if (all.size() > lines)
        all.resize(lines);
    return all.join(QLatin1Char('\n'));
}

QDateTime plcCreationTime()
{
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok && seconds >= 0)
        return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return QDateTime::currentDateTimeUtc();
}

} // namespace marvex
