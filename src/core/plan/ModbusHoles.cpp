/*
 * Turns holes and pinned rows into text and XML and back, and joins lists of holes. Text typed by
 * a user and attributes read from a file end in the same parsers, so both obey the same limits.
 * Loading goes through one template that walks the children of the root and hands each element to
 * a small reader; the first element the reader refuses fails the whole file. Parsers answer with
 * an empty optional, and their callers put the message to it.
 */
#include "core/plan/ModbusHoles.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/RequestTable.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace marvex {

namespace {

const char* const kHolesRoot = "Holes";
const char* const kHoleElement = "Hole";
const char* const kPlanRoot = "Plan";
const char* const kKeepElement = "Keep";

std::optional<int> numberIn(const QString& text, int low, int high)
{
    // toInt also reports failure for a number too large for int, so such text is refused here and
    // does not wrap into the range.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<Ipv4Address> addressOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> octet = numberIn(parts[i], 0, 255);
        // numberIn passes over blanks, so the text is compared with its trimmed form to refuse an
        // address such as "10. 0.0.7".
        if (!octet || parts[i].trimmed() != parts[i] || parts[i].isEmpty())
            return std::nullopt;
        octets[std::size_t(i)] = *octet;
    }
    return Ipv4Address::of(octets);
}

// The hole of its parts, each already split off; nullopt when one is not valid.
std::optional<ModbusHole> holeOfParts(const QString& slave, const QString& port, const QString& unit,
                                      const QString& table, const QString& first, const QString& last)
{
    const std::optional<Ipv4Address> address = addressOf(slave);
    const std::optional<int> p = numberIn(port, 0, 65535);
    const std::optional<int> u = numberIn(unit, 0, 255);
    const std::optional<ModbusTable> t = modbusTableOf(table);
    const std::optional<int> f = numberIn(first, 0, 65535);
    const std::optional<int> l = numberIn(last, 0, 65535);
    // The parts are tested before last is compared with first, since the comparison reads both
    // optionals. Equal ends are valid and give a hole of one address.
    if (!address || !p || !u || !t || !f || !l || *l < *f)
        return std::nullopt;
    return ModbusHole{*address, *p, *u, *t, *f, *l};
}

auto keyOf(const ModbusHole& h)
{
    // The address range is left out: holes with equal keys lie in the same table of the same slave
    // and are the ones addHoles may join.
    return std::make_tuple(h.slave.number(), h.port, h.unit, int(h.table));
}

// The document's root element, or the error that refuses the file: missing or unreadable
// (nullopt root and no error: no file).
Expected<pugi::xml_node, Error> rootOf(XmlDocument& xml, const QString& path, const char* root,
                                       const MessageTable& messages)
{
    if (Result<> loaded = xml.loadFromFile(path); !loaded)
        return fail(Error{ErrorKind::FileUnreadable, loaded.error()});
    // The node is a handle into xml, so the caller's document must outlive it; loadEntries keeps
    // both in one scope.
    const pugi::xml_node node = xml.root();
    if (std::strcmp(node.name(), root) != 0)
        return fail(Error{ErrorKind::InputRefused, messages.msg(Msg::PlanFileRoot)
                                                       .arg(QDir::toNativeSeparators(path),
                                                            XmlDocument::textOf(node.name()), QLatin1String(root))});
    return node;
}

// Reads every element of the root as an entry with read(element), which gives nullopt for
// one that is not valid.
template <typename T, typename Read>
Expected<std::vector<T>, Error> loadEntries(const QString& path, const char* root, const MessageTable& messages,
                                            Read read)
{
    std::vector<T> entries;
    // Testing for the file first keeps "no file", an empty list, apart from a file that fails to
    // load, which is an error.
    if (!QFileInfo::exists(path))
        return entries;
    XmlDocument xml;
    const Expected<pugi::xml_node, Error> node = rootOf(xml, path, root, messages);
    if (!node)
        return fail(node.error());
    int number = 0;
    for (pugi::xml_node e = node->first_child(); e; e = e.next_sibling()) {
        // Comments and other nodes that are no elements are passed over before counting, so the
        // number in the error text counts elements from 1.
        if (e.type() != pugi::node_element)
            continue;
        ++number;
        // An invalid entry ends the load rather than being skipped: a hole dropped in silence
        // would let the planner read across it again.
        std::optional<T> entry = read(e);
        if (!entry)
            return fail(Error{ErrorKind::InputRefused, messages.msg(Msg::PlanFileFault)
                                                           .arg(QDir::toNativeSeparators(path), QString::number(number),
                                                                XmlDocument::textOf(e.name()))});
        entries.push_back(*entry);
    }
    return entries;
}

QString attributeText(pugi::xml_node e, const char* name)
{
    // A missing attribute becomes empty text, which numberIn and addressOf refuse, so a hole
    // without its Port or Last is refused rather than filled with a default.
    return XmlDocument::attribute(e, name).value_or(QString());
}

} // namespace

QString holeText(const ModbusHole& hole)
{
    QString text = hole.slave.text();
    if (hole.port != kDefaultTcpPort)
        text += QLatin1Char(':') + QString::number(hole.port);
    text += QLatin1Char('/') + QString::number(hole.unit) + QLatin1Char('/')
            + QLatin1String(modbusTableName(hole.table)) + QLatin1Char('/') + QString::number(hole.first);
    if (hole.last != hole.first)
        text += QLatin1Char('-') + QString::number(hole.last);
    return text;
}

Expected<ModbusHole, QString> holeOf(const QString& text, const MessageTable& messages)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^([0-9.]+)(?::([0-9]+))?/([0-9]+)/([^/]+)/([0-9]+)(?:-([0-9]+))?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    std::optional<ModbusHole> hole;
    if (m.hasMatch()) {
        const QString port = m.captured(2).isEmpty() ? QString::number(kDefaultTcpPort) : m.captured(2);
        const QString last = m.captured(6).isEmpty() ? m.captured(5) : m.captured(6);
        hole = holeOfParts(m.captured(1), port, m.captured(3), m.captured(4), m.captured(5), last);
    }
    if (!hole)
        return fail(messages.msg(Msg::PlanHoleInvalid).arg(text));
    return *hole;
}

ModbusHoleList addHoles(ModbusHoleList list, const ModbusHoleList& more)
{
    // The loop below compares a hole with the last merged one alone, so holes of one key must
    // stand together and rise by first address.
    list.insert(list.end(), more.begin(), more.end());
    std::sort(list.begin(), list.end(), [](const ModbusHole& a, const ModbusHole& b) {
        return std::tuple_cat(keyOf(a), std::make_tuple(a.first, a.last))
               < std::tuple_cat(keyOf(b), std::make_tuple(b.first, b.last));
    });
    ModbusHoleList merged;
    for (const ModbusHole& h : list) {
        // The + 1 joins neighbours: 100-109 and 110-112 become 100-112, while 100-109 and 111-112
        // stay two. The larger end is kept because a hole may lie inside the one before it:
        // 100-109 followed by 103-104 still ends at 109.
        if (!merged.empty() && keyOf(merged.back()) == keyOf(h) && h.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, h.last);
        else
            merged.push_back(h);
    }
    return merged;
}

ModbusHole holeOfRefusedRead(const Ipv4Address& slave, int port, int unit, ModbusTable table, int first, int count)
{
    // The sum is taken in 64 bits so that a large count cannot overflow int, then held to the end
    // of the address space. A read of 10 from 100 gives last 109; a count of 0 or less is taken as
    // 1, which keeps last from falling below first.
    const int last = int(std::min<std::int64_t>(std::int64_t(first) + std::max(count, 1) - 1, kModbusAddressSpace - 1));
    return ModbusHole{slave, port, unit, table, first, last};
}

QString pinnedRowText(const PinnedRow& pinned)
{
    return QLatin1String(pinned.list == SdoList::Read ? "read:" : "write:") + QString::number(pinned.row);
}

Expected<PinnedRow, QString> pinnedRowOf(const QString& text, const MessageTable& messages)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    const QString list = parts.value(0).trimmed().toLower();
    // Exactly two parts are required, so "read" and "read:3:4" give no row and are refused below.
    // Row numbers start at 1.
    const std::optional<int> row = parts.size() == 2 ? numberIn(parts[1], 1, RequestTable::MaxRows) : std::nullopt;
    if (!row || (list != QLatin1String("read") && list != QLatin1String("write")))
        return fail(messages.msg(Msg::PlanRowInvalid).arg(text));
    return PinnedRow{list == QLatin1String("read") ? SdoList::Read : SdoList::Write, *row};
}

QString holesPath(const ActiveConfiguration& configuration)
{
    return QDir(configuration.folder).filePath(QStringLiteral("holes.xml"));
}

QString planPath(const ActiveConfiguration& configuration)
{
    return QDir(configuration.folder).filePath(QStringLiteral("plan.xml"));
}

Expected<ModbusHoleList, Error> loadHoles(const QString& path, const MessageTable& messages)
{
    return loadEntries<ModbusHole>(path, kHolesRoot, messages, [](pugi::xml_node e) -> std::optional<ModbusHole> {
        if (std::strcmp(e.name(), kHoleElement) != 0)
            return std::nullopt;
        // The values go to the parser that holeOf uses, so a hole edited by hand in the file meets
        // the same limits as a typed one.
        return holeOfParts(attributeText(e, "Slave"), attributeText(e, "Port"), attributeText(e, "Unit"),
                           attributeText(e, "Table"), attributeText(e, "First"), attributeText(e, "Last"));
    });
}

Result<> saveHoles(const QString& path, const ModbusHoleList& holes)
{
    XmlDocument xml;
    pugi::xml_node root = xml.addRoot(kHolesRoot);
    for (const ModbusHole& h : holes) {
        pugi::xml_node e = root.append_child(kHoleElement);
        XmlDocument::setAttribute(e, "Slave", h.slave.text());
        // The port is written even when it is 502, unlike in holeText, because loadHoles has no
        // default for it.
        XmlDocument::setAttribute(e, "Port", QString::number(h.port));
        XmlDocument::setAttribute(e, "Unit", QString::number(h.unit));
        XmlDocument::setAttribute(e, "Table", QLatin1String(modbusTableName(h.table)));
        XmlDocument::setAttribute(e, "First", QString::number(h.first));
        XmlDocument::setAttribute(e, "Last", QString::number(h.last));
    }
    return xml.saveToFile(path);
}

Expected<std::vector<PinnedRow>, Error> loadPinnedRows(const QString& path, const MessageTable& messages)
{
    return loadEntries<PinnedRow>(path, kPlanRoot, messages, [&](pugi::xml_node e) -> std::optional<PinnedRow> {
        if (std::strcmp(e.name(), kKeepElement) != 0)
            return std::nullopt;
        // The attributes are joined into the text form, such as "read:3", to use the one parser.
        // Its message is dropped, as loadEntries reports the file and the number of the element
        // instead.
        const Expected<PinnedRow, QString> pinned =
            pinnedRowOf(attributeText(e, "List") + QLatin1Char(':') + attributeText(e, "Row"), messages);
        return pinned ? std::optional<PinnedRow>(*pinned) : std::nullopt;
    });
}

Result<> savePinnedRows(const QString& path, const std::vector<PinnedRow>& pinned)
{
    XmlDocument xml;
    pugi::xml_node root = xml.addRoot(kPlanRoot);
    for (const PinnedRow& p : pinned) {
        pugi::xml_node e = root.append_child(kKeepElement);
        // These words must stay the ones pinnedRowOf accepts, or the file could not be loaded
        // again.
        XmlDocument::setAttribute(e, "List", QLatin1String(p.list == SdoList::Read ? "read" : "write"));
        XmlDocument::setAttribute(e, "Row", QString::number(p.row));
    }
    return xml.saveToFile(path);
}

} // namespace marvex
