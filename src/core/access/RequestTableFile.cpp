/*
 * Moves the two request lists between the sdo.xml document and the grid tables. On loading,
 * SdoFile supplies raw rows, fillRequestTables clears both tables, and fillRow copies each
 * attribute or its default, joining the four address parts into one text. On saving, the address
 * is split again and the rows before the end of each list are written as attributes. Both
 * directions take the attribute order from listAttributes, and texts are matched to attributes by
 * index, so that order must stay the same for reading and writing.
 */
#include "core/access/RequestTableFile.h"

#include "core/access/ModbusFunctions.h"

#include "foundation/Convert.h"
#include "core/lang/MessageTable.h"
#include "foundation/ProductIdentity.h"
#include "foundation/XmlDocument.h"

#include <QDir>

namespace marvex {

namespace {

const char* const kRoot = "Serial_to_ProfiBus";

// The row field an attribute fills; the four address attributes fill the one address field.
RequestField rowFieldOf(SdoField f)
{
    switch (f) {
    case F_Enable: return R_Enable;
    case F_IP1:
    case F_IP2:
    case F_IP3:
    case F_IP4: return R_IP;
    case F_Port: return R_Port;
    case F_Slave_ID: return R_Slave_ID;
    case F_Type: return R_Type;
    case F_Address_Mod: return R_Address_Mod;
    case F_NPoint: return R_NPoint;
    case F_PollTime: return R_PollTime;
    case F_OnChange: return R_OnChange;
    case F_MaxError: return R_MaxError;
    case F_Address_Profi: return R_Address_Profi;
    case F_Bit: return R_Bit;
    case F_Swap: return R_Swap;
    // Any value without a case of its own ends up in Mnemonic, so a new attribute needs its own
    // case here.
    case F_Mnemonic:
    default: return R_Mnemonic;
    }
}

// The one table of what stands in for a missing attribute: its text, the default port, or
// nothing when the attribute is required. Set Access, marvex-cli check, the image build and the
// tools all read sdo.xml through it.
struct AttributeDefault {
    SdoField field;
    enum { Text, DefaultPort } kind;
    // nullptr makes the attribute required in the read list: a write row without Type becomes
    // "Holding Register", while a read row without it is refused.
    const char* read;  // the read list's text
    const char* write; // the write list's text; nullptr: required there
};

constexpr AttributeDefault kAttributeDefaults[] = {
    {F_Enable, AttributeDefault::Text, "Y", "Y"},         {F_Port, AttributeDefault::DefaultPort, nullptr, nullptr},
    {F_Slave_ID, AttributeDefault::Text, "1", "1"},       {F_Type, AttributeDefault::Text, nullptr, "Holding Register"},
    {F_PollTime, AttributeDefault::Text, "1000", "1000"}, {F_OnChange, AttributeDefault::Text, nullptr, "N"},
    {F_MaxError, AttributeDefault::Text, "0", "0"},       {F_Bit, AttributeDefault::Text, "0", "0"},
    {F_Swap, AttributeDefault::Text, "Y", "Y"},
    // IP1..IP4, Address_Mod, NPoint, Address_Profi and Mnemonic are required in both lists.
};

// Returns nullopt both for an attribute that is not in the table and for one whose text for this
// list is nullptr; fillRow treats either as a missing required attribute.
std::optional<QString> defaultFor(SdoList list, SdoField f, int defaultPort)
{
    for (const AttributeDefault& d : kAttributeDefaults) {
        if (d.field != f)
            continue;
        // Tested before the texts, because the port entry has nullptr in both and would otherwise
        // count as required.
        if (d.kind == AttributeDefault::DefaultPort)
            return QString::number(defaultPort);
        const char* text = list == SdoList::Read ? d.read : d.write;
        return text ? std::optional<QString>(QLatin1String(text)) : std::nullopt;
    }
    return std::nullopt;
}

// Fills one row from its attributes in file order, as setRowAttributeTexts sets them; stops at
// the first missing required attribute (the row keeps what was filled before it, the address
// only once IP4 was read) and returns that attribute's name.
const char* fillRow(SdoList list, const SdoRawRow& raw, int defaultPort, RequestRow& row)
{
    std::array<QString, 4> ip;
    for (SdoField f : listAttributes(list)) {
        // Declared outside the if below because value may point to it until the text has been
        // copied into the row.
        std::optional<QString> fallback;
        const std::optional<QString>* value = &raw.attr[f];
        if (!*value) {
            fallback = defaultFor(list, f, defaultPort);
            if (!fallback)
                return kSdoAttribute[f];
            value = &fallback;
        }
        if (f >= F_IP1 && f <= F_IP4) {
            ip[std::size_t(f - F_IP1)] = **value;
            if (f == F_IP4)
                row[R_IP] = ip[0] + QLatin1Char('.') + ip[1] + QLatin1Char('.') + ip[2] + QLatin1Char('.') + ip[3];
        } else {
            row[rowFieldOf(f)] = **value;
        }
    }
    return nullptr;
}

} // namespace

// The attributes a list has, in SdoField order. Each vector is built once and lives until the
// program ends, so callers may keep the reference.
const std::vector<SdoField>& listAttributes(SdoList list)
{
    static const auto make = [](SdoList l) {
        std::vector<SdoField> fields;
        for (int f = 0; f < SdoFieldCount; ++f)
            if (sdoListHasField(l, SdoField(f)))
                fields.push_back(SdoField(f));
        return fields;
    };
    static const std::vector<SdoField> read = make(SdoList::Read);
    static const std::vector<SdoField> write = make(SdoList::Write);
    return list == SdoList::Read ? read : write;
}

// Searches rowFieldOf backwards and returns the first attribute that fills the field. Four
// attributes fill the address, so R_IP gives F_IP1, not the whole address.
SdoField attributeOf(RequestField field)
{
    for (int f = 0; f < SdoFieldCount; ++f)
        if (rowFieldOf(SdoField(f)) == field)
            return SdoField(f);
    return F_Mnemonic;
}

QStringList rowAttributeTexts(SdoList list, const RequestRow& row)
{
    const std::array<QString, 4> ip = splitSlaveAddress(row[R_IP]);
    QStringList texts;
    for (SdoField f : listAttributes(list))
        texts << ((f >= F_IP1 && f <= F_IP4) ? ip[size_t(f - F_IP1)] : row[rowFieldOf(f)]);
    return texts;
}

// Counterpart of rowAttributeTexts. Unlike fillRow it applies no defaults: with fewer texts than
// attributes the remaining fields keep what they held, and surplus texts are ignored. The address
// changes only when the text for IP4 is present, so a list that stops at IP3 leaves the old one.
void setRowAttributeTexts(SdoList list, const QStringList& texts, RequestRow& row)
{
    const std::vector<SdoField>& attributes = listAttributes(list);
    QString ip[4];
    for (qsizetype i = 0; i < texts.size() && i < qsizetype(attributes.size()); ++i) {
        const SdoField f = attributes[size_t(i)];
        if (f >= F_IP1 && f <= F_IP4) {
            ip[f - F_IP1] = texts[i];
            if (f == F_IP4)
                row[R_IP] = ip[0] + QLatin1Char('.') + ip[1] + QLatin1Char('.') + ip[2] + QLatin1Char('.') + ip[3];
        } else {
            row[rowFieldOf(f)] = texts[i];
        }
    }
}

AccessParameters AccessParameters::of(const CommunicationParameters& parameters)
{
    AccessParameters p;
    p.hardware = parameters.hardware;
    p.NByte_IN = parameters.inputBytes;
    p.NByte_OUT = parameters.outputBytes;
    // The port set in the parameters stands in for a Port attribute missing from a row.
    p.defaultPort = parameters.port;
    return p;
}

// Fails only when the file cannot be loaded, and passes that error on; otherwise the values go
// through of().
Result<AccessParameters> AccessParameters::read(const QString& parGenPath)
{
    const Result<ParGenFile> file = ParGenFile::load(parGenPath);
    if (!file)
        return fail(file.error());
    return of(readCommunicationParameters(*file).values);
}

Expected<RequestTablesLoad, Error> fillRequestTables(const SdoFile& file, int defaultPort, RequestTable& read,
                                                     RequestTable& write, const MessageTable& messages)
{
    // Clearing first leaves the rows beyond those in the file blank, and both tables blank when
    // there is no file, which counts as success with exists false.
    read.clear();
    write.clear();
    RequestTablesLoad result;
    result.exists = file.exists;
    if (!file.exists)
        return result;
    for (SdoList list : {SdoList::Read, SdoList::Write}) {
        const SdoRawList& raw = file.list(list);
        // A missing list element refuses the whole file. The read list comes first, so its table
        // may already be filled when the write list is refused; after a failure the tables'
        // contents are no complete load.
        if (!raw.present) {
            return fail(Error{ErrorKind::InputRefused,
                              messages.msg(Msg::SdoListMissing).arg(QLatin1String(sdoListElement(list)))});
        }
        RequestTable& table = list == SdoList::Read ? read : write;
        // Keeps the number of rows in the file, which may exceed the rows read, so that
        // rowsPastLimitNotes can report it.
        result.fileRows[size_t(list)] = int(raw.rowCount);
        const int count = std::min(int(raw.rows.size()), RequestTable::MaxRows);
        for (int i = 0; i < count; ++i) {
            if (const char* missing = fillRow(list, raw.rows[size_t(i)], defaultPort, table.row(i + 1))) {
                return fail(
                    Error{ErrorKind::InputRefused, messages.msg(Msg::SdoRowAttributeMissing)
                                                       .arg(QString::number(i + 1), QLatin1String(sdoListElement(list)),
                                                            QLatin1String(missing))});
            }
        }
    }
    return result;
}

// An unreadable file gives ErrorKind::FileUnreadable, while a file that was read but lacks a list
// or a required attribute gives InputRefused from fillRequestTables.
Expected<RequestTablesLoad, Error> loadRequestTables(const QString& path, int defaultPort, RequestTable& read,
                                                     RequestTable& write, const MessageTable& messages)
{
    // Rows past the tables' end are counted, never read.
    const Result<SdoFile> file = SdoFile::load(path, std::size_t(RequestTable::MaxRows));
    if (!file) {
        // fillRequestTables is not reached on this path, so the tables are cleared here to keep no
        // rows from an earlier load.
        read.clear();
        write.clear();
        return fail(Error{ErrorKind::FileUnreadable, file.error()});
    }
    return fillRequestTables(*file, defaultPort, read, write, messages);
}

// One note for each truncated list, read list first. With 600 rows in the file, the note names the
// list element, 600 and the limit of 512.
QStringList rowsPastLimitNotes(const RequestTablesLoad& load, const MessageTable& messages)
{
    QStringList notes;
    for (SdoList list : {SdoList::Read, SdoList::Write})
        if (load.truncated(list))
            notes << messages.msg(Msg::SdoRowsPastLimit)
                         .arg(QLatin1String(sdoListElement(list)), QString::number(load.fileRows[size_t(list)]),
                              QString::number(RequestTable::MaxRows));
    return notes;
}

std::array<QString, 4> splitSlaveAddress(const QString& address)
{
    std::array<QString, 4> parts;
    QString rest = trimControl(address);
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // With no dot left, the rest goes to part 4 and the parts between stay empty: "192.168.1"
        // gives "192", "168", "" and "1". With too many dots part 4 takes them: "1.2.3.4.5" ends
        // in "4.5".
        if (dot < 0)
            continue; // the part stays empty and the text is left as it is
        parts[size_t(i)] = trimControl(rest.left(dot));
        rest = trimControl(rest.mid(dot + 1));
    }
    parts[3] = trimControl(rest);
    return parts;
}

void buildRequestTablesDocument(XmlDocument& xml, const RequestTable& read, const RequestTable& write)
{
    xml.clear();
    pugi::xml_node root = xml.addRoot(kRoot);
    xml.addComment(ProductIdentity::versionComment());
    for (const RequestTable* table : {&read, &write}) {
        // The element name comes from the table's own list, not from its place in the call.
        const SdoList list = table->list();
        pugi::xml_node listNode = root.append_child(sdoListElement(list));
        const std::vector<SdoField>& attributes = listAttributes(list);
        // Only a blank address stops the loop; a disabled row is written like any other.
        for (int r = 1; r <= RequestTable::MaxRows && !table->endsList(r); ++r) {
            const QStringList texts = rowAttributeTexts(list, table->row(r));
            pugi::xml_node rowNode = listNode.append_child("row");
            for (size_t i = 0; i < attributes.size(); ++i)
                XmlDocument::setAttribute(rowNode, kSdoAttribute[attributes[i]], texts[qsizetype(i)]);
        }
    }
}

// Builds the same document as saveRequestTables, but in memory and without its check for
// characters that XML cannot hold.
QByteArray requestTablesXml(const RequestTable& read, const RequestTable& write)
{
    XmlDocument xml;
    buildRequestTablesDocument(xml, read, write);
    return xml.toBytes();
}

Result<> saveRequestTables(const QString& path, const RequestTable& read, const RequestTable& write)
{
    // A text that an XML document cannot hold would make the file unreadable for every
    // reader. The access dialog and the CSV import refuse such a field first, in the language
    // in use; this refusal stands behind them for any other caller, with the built-in text
    // (no message table is passed here), naming the place by the file's own names.
    for (const RequestTable* table : {&read, &write}) {
        const SdoList list = table->list();
        const std::vector<SdoField>& attributes = listAttributes(list);
        // The same bounds as in buildRequestTablesDocument, so the rows checked are the rows
        // written.
        for (int r = 1; r <= RequestTable::MaxRows && !table->endsList(r); ++r) {
            // Checking the split texts rather than the grid fields lets the message name the exact
            // attribute, such as one of the four address parts.
            const QStringList texts = rowAttributeTexts(list, table->row(r));
            for (size_t i = 0; i < attributes.size(); ++i) {
                const QString& text = texts[qsizetype(i)];
                if (const std::optional<qsizetype> at = firstCharacterXmlCannotHold(text)) {
                    MessageTable builtIn;
                    builtIn.Load_Default_Messages();
                    return fail(QStringLiteral("%1: %2").arg(
                        QDir::toNativeSeparators(path),
                        builtIn.msg(Msg::AccessXmlCharacter)
                            .arg(QLatin1String(sdoListElement(list)), QString::number(r),
                                 QLatin1String(kSdoAttribute[attributes[i]]), characterName(text[*at]))));
                }
            }
        }
    }
    // Reached only when both lists have passed, so a refused save leaves an existing file as it
    // was.
    XmlDocument xml;
    buildRequestTablesDocument(xml, read, write);
    return xml.saveToFile(path);
}

} // namespace marvex
