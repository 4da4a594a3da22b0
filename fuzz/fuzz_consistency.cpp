// ParGen.xml and sdo.xml of one configuration: `marvex-cli check` (readConfiguration) passes
// exactly when the device image builds, for every input, and then every part that reads the
// configuration must read it alike:
//  a. the Set Communication checks find nothing for the file's hardware, checkSdoFile reports
//     no line, and every number the image takes is a number in its row's text (no default
//     stands in for a text that is present);
//  b. the image holds the lists as the request tables read them: in the current layout one
//     record per enabled row (read list, then write list) with the function, Modbus address,
//     points, position, start bit, swap flag, slave ID, port, slave address, poll time, max
//     errors and data bytes of the row's texts; in the older layout one entry per row of both
//     lists with its slave address, type, Modbus address, points and position; the general
//     values as the dialog reads them as well. The simulator's reading of the image (readSimSetup)
//     gives each request the same list, row and values;
//  c. the area map places each enabled row on the bytes and bits where the simulator puts its
//     data (AreaPlace) and where the row check's extent (rowExtent) puts it;
//  d. each list exported as CSV, imported again and exported once more gives the same bytes,
//     and the imported lists saved as sdo.xml load again completely, giving the same CSV (for
//     lists without a row whose every attribute is empty, which the import skips: holdsBlankRow).
//  e. the PLC variables of the lists are given (the lists pass the checks they need), their
//     names are distinct identifiers, and for both kinds of target the variables of each
//     enabled row cover exactly the bits where the simulator puts the row's data, each
//     comment naming the function the image sends;
// The expected values come from the texts of the request tables that loadRequestTables fills,
// converted with toInt64, the type read with requestTypeOf.
//
// The input is ParGen.xml, the line "--sdo.xml--", then sdo.xml: the bytes before the first
// "\n--sdo.xml--\n" are ParGen.xml, those after it sdo.xml; an input without that line is
// sdo.xml alone. An empty part stands for a missing file (a configuration without ParGen.xml
// builds the older layout without its parameter block; one without sdo.xml has empty lists).
// Nothing is sent: the simulator's setup is only read from the image.
#include "FuzzSupport.h"

#include "core/access/Configuration.h"
#include "core/access/ModbusFunctions.h"
#include "core/access/RequestRules.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/access/SdoCheck.h"
#include "core/image/DeviceImageDump.h"
#include "core/image/ImageLayout.h"
#include "core/image/USaveBincc.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenCheck.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/plc/PlcVariables.h"
#include "core/access/AreaPlace.h"
#include "core/simulate/SimulationSetup.h"
#include "core/tables/AreaMap.h"
#include "core/tables/RequestCsv.h"
#include "foundation/Convert.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

using namespace marvex;

namespace {

constexpr std::string_view kSeparator = "\n--sdo.xml--\n";

// Whether ParGen.xml holds every element exactly as the Set Communication dialog writes the
// values it shows: no element missing, the flags "0" or "1", Profi_Baud "10". Device_Type is
// left out: every part reads it through hardwareOf.
bool parGenAsTheDialogWritesIt(const ParGenFile& file, const GeneralParameters& shown)
{
    if (!file.exists())
        return true;
    for (const auto& [element, text] : shown.elements())
        if (std::strcmp(element, "Device_Type") != 0 && file.text(element) != text)
            return false;
    return true;
}

const char* listName(SdoList list)
{
    return list == SdoList::Read ? "read list" : "write list";
}

QString rowName(SdoList list, int row)
{
    return QStringLiteral("%1 row %2").arg(QLatin1String(listName(list))).arg(row);
}

QString dotted(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

// A field's text as a number: the text converted, the fallback when it is no number. A field
// without fallback was passed by the checks or taken by the builder, so it must be a number.
std::int64_t numberOf(const QString& text, const QString& where, std::optional<std::int64_t> fallback = std::nullopt)
{
    if (const std::optional<std::int64_t> value = toInt64(text))
        return *value;
    if (fallback)
        return *fallback;
    fuzz::fault(QStringLiteral("%1: \"%2\" is no number, yet the check passed and the image built").arg(where, text));
}

// What one request of the image must hold, from its row's texts.
struct Expectation {
    SdoList list = SdoList::Read;
    int row = 0;
    bool enabled = true;
    std::optional<RequestType> type; // nullopt: a row the checks skip, whose Type names no type
    std::int64_t points = 0;
    std::int64_t address = 0;
    std::int64_t position = 0;
    std::int64_t startBit = 0;
    std::int64_t slaveId = 0;
    std::int64_t port = 0;
    std::int64_t pollTime = 0;
    std::int64_t maxErrors = 0;
    std::array<std::int64_t, 4> ip{};
    bool swap = false;
    std::optional<int> function; // with the type

    // The decoded record's fields and their values as the dump shows them.
    std::vector<std::pair<const char*, QString>> currentFields() const
    {
        std::vector<std::pair<const char*, QString>> f{
            {"slave_ip", dotted(ip[0], ip[1], ip[2], ip[3])},
            {"port", QString::number(port)},
            {"slave_id", QString::number(slaveId)},
            {"function", QString::number(*function)},
            {"modbus_address", QString::number(address)},
            {"points", QString::number(points)},
            {"data_bytes", QString::number(dataBytesOf(*function, points))},
            {"poll_time_ms", QString::number(pollTime)},
            {"max_errors", QString::number(maxErrors)},
            {"position", QString::number(position)},
            {"start_bit", QString::number(startBit)},
        };
        return f;
    }
    std::vector<std::pair<const char*, QString>> olderFields() const
    {
        std::vector<std::pair<const char*, QString>> f{
            {"slave_ip", dotted(ip[0], ip[1], ip[2], ip[3])},
            {"modbus_address", QString::number(address)},
            {"points", QString::number(points)},
            {"position", QString::number(position)},
        };
        if (type)
            f.emplace_back("type", QString::number(olderTypeCodeOf(list, *type)));
        return f;
    }
};

// The expectation of a row. On the current hardware only enabled rows are checked and built,
// so every field read there passed its check; on the older hardware a disabled row is built
// too, from fields no check has read.
Expectation expectationOf(const RequestTable& table, int r, bool current)
{
    const SdoList list = table.list();
    const RequestRow& row = table.row(r);
    const QString where = rowName(list, r);
    auto field = [&](RequestField f, const char* name, std::optional<std::int64_t> fallback = std::nullopt) {
        return numberOf(row[f], QStringLiteral("%1 %2").arg(where, QLatin1String(name)), fallback);
    };
    Expectation e;
    e.list = list;
    e.row = r;
    e.enabled = isRowEnabled(row);
    e.type = requestTypeOf(list, row[R_Type]);
    const std::array<QString, 4> ip = splitSlaveAddress(row[R_IP]);
    for (std::size_t i = 0; i < 4; ++i)
        e.ip[i] = numberOf(ip[i], QStringLiteral("%1 IP%2").arg(where).arg(i + 1));
    e.address = field(R_Address_Mod, "Address_Mod");
    e.points = field(R_NPoint, "NPoint");
    e.position = field(R_Address_Profi, "Address_Profi");
    if (e.type)
        e.function = functionCodeOf(list, *e.type, e.points);
    else if (e.enabled)
        fuzz::fault(QStringLiteral("%1: Type \"%2\" passed the checks but names no type").arg(where, row[R_Type]));
    if (current) {
        e.port = field(R_Port, "Port");
        e.slaveId = field(R_Slave_ID, "Slave_ID");
        e.pollTime = field(R_PollTime, "PollTime");
        e.maxErrors = field(R_MaxError, "MaxError");
        // Only the bit types use the start bit; a register row's record holds 0.
        e.startBit = e.type && isBitRequestType(*e.type) ? field(R_Bit, "Bit") : 0;
        e.swap = row[R_Swap] == QLatin1String("Y");
    }
    return e;
}

// The requests the image must hold, in its order: the enabled rows of both lists (current
// layout) or every row of both lists (older layout), each list up to its end.
std::vector<Expectation> expectedRequests(const RequestTable& read, const RequestTable& write, bool current)
{
    std::vector<Expectation> expected;
    for (const RequestTable* table : {&read, &write})
        for (int r = 1; r <= RequestTable::MaxRows && !table->endsList(r); ++r)
            if (!current || isRowEnabled(table->row(r)))
                expected.push_back(expectationOf(*table, r, current));
    return expected;
}

const QString& valueOf(const DecodedRecord& record, const char* name)
{
    for (const DecodedField& f : record.fields)
        if (f.name == QLatin1String(name))
            return f.value;
    fuzz::fault(QStringLiteral("%1 has no field %2").arg(record.name, QLatin1String(name)));
}

void expectValue(const DecodedRecord& record, const char* name, const QString& expected, const QString& what)
{
    const QString& value = valueOf(record, name);
    if (value != expected)
        fuzz::fault(QStringLiteral("%1: %2 %3 is %4, the texts give %5")
                        .arg(what, record.name, QLatin1String(name), value, expected));
}

// b. The decoded image against the rows' texts and the communication values.
void checkDecodedImage(const DecodedImage& decoded, const std::vector<Expectation>& expected,
                       const GeneralParameters& shown, const AccessParameters& params, bool hasParGen,
                       bool parGenAsWritten)
{
    const bool current = decoded.layout == DeviceImage::Layout::Current;
    std::vector<const DecodedRecord*> requests;
    const DecodedRecord* block = nullptr;
    for (const DecodedRecord& record : decoded.records) {
        if (record.style == DecodedRecord::Line)
            requests.push_back(&record);
        else if (record.style == DecodedRecord::Block)
            block = &record;
    }
    if (requests.size() != expected.size())
        fuzz::fault(
            QStringLiteral("the image holds %1 requests, the lists %2").arg(requests.size()).arg(expected.size()));
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const Expectation& e = expected[n];
        const QString what = rowName(e.list, e.row);
        const DecodedRecord& record = *requests[n];
        if (current) {
            for (const auto& [name, value] : e.currentFields())
                expectValue(record, name, value, what);
            const bool swapFlag = (valueOf(record, "flags").toUInt() & image::kFlagSwap) != 0;
            if (swapFlag != e.swap)
                fuzz::fault(QStringLiteral("%1: %2 swap flag %3, Swap text says %4")
                                .arg(what, record.name, swapFlag ? QStringLiteral("set") : QStringLiteral("clear"),
                                     e.swap ? QStringLiteral("Y") : QStringLiteral("not Y")));
        } else if (hasParGen) {
            const QString entry = QStringLiteral("%1 entry ").arg(e.list == SdoList::Read ? "read" : "write");
            if (!record.name.startsWith(entry))
                fuzz::fault(QStringLiteral("%1 is decoded as %2").arg(what, record.name));
            for (const auto& [name, value] : e.olderFields())
                expectValue(record, name, value, what);
        } else {
            // Without the parameter block the dump tells the slave address only; the other
            // values are compared in the simulator's reading.
            expectValue(record, "slave_ip", dotted(e.ip[0], e.ip[1], e.ip[2], e.ip[3]), what);
        }
    }

    if (!hasParGen)
        return;
    if (!block)
        fuzz::fault("the image of a configuration with ParGen.xml has no general values");
    const QString what = QStringLiteral("ParGen.xml");
    auto number = [&](const QString& text, const char* name) {
        return QString::number(numberOf(text, QStringLiteral("ParGen.xml %1").arg(QLatin1String(name))));
    };
    auto address = [&](const std::array<QString, 4>& octets, const char* name) {
        return dotted(numberOf(octets[0], QLatin1String(name)), numberOf(octets[1], QLatin1String(name)),
                      numberOf(octets[2], QLatin1String(name)), numberOf(octets[3], QLatin1String(name)));
    };
    // The values the check reads, the area sizes and the request counts.
    expectValue(*block, "own_ip", address(shown.TCP_IP, "TCP_IP"), what);
    expectValue(*block, "subnet_mask", address(shown.TCP_SM, "TCP_SM"), what);
    expectValue(*block, "answer_timeout_ms", number(shown.TCP_TimeOut, "TCP_TimeOut"), what);
    expectValue(*block, "cyclic_delay_ms", number(shown.TCP_CyclicT, "TCP_CyclicT"), what);
    expectValue(*block, "profibus_station", number(shown.Profi_ID, "Profi_ID"), what);
    expectValue(*block, "profibus_input_bytes", QString::number(params.NByte_IN), what);
    expectValue(*block, "profibus_output_bytes", QString::number(params.NByte_OUT), what);
    if (current) {
        expectValue(*block, "requests_in_use", QString::number(expected.size()), what);
    } else {
        // The parameter block holds the port and the gateway octets whether or not the
        // gateway is on.
        expectValue(*block, "tcp_port", number(shown.TCP_Port, "TCP_Port"), what);
        expectValue(*block, "default_gateway", address(shown.TCP_GA, "TCP_GA"), what);
        const auto reads = std::count_if(expected.begin(), expected.end(),
                                         [](const Expectation& e) { return e.list == SdoList::Read; });
        expectValue(*block, "read_entries", QString::number(reads), what);
        expectValue(*block, "write_entries", QString::number(std::int64_t(expected.size()) - reads), what);
    }
    // The flags as the dialog reads them ("1" on, anything else off), for a ParGen.xml in the
    // form the dialog writes.
    if (!parGenAsWritten)
        return;
    if (current) {
        expectValue(*block, "default_gateway",
                    shown.TCP_EN_GAT ? address(shown.TCP_GA, "TCP_GA") : QStringLiteral("255.255.255.255"), what);
    } else {
        expectValue(*block, "keep_socket_open", QString::number(shown.TCP_Disconnect ? 1 : 0), what);
        expectValue(*block, "write_on_change", QString::number(shown.TCP_Write_on_Data ? 1 : 0), what);
    }
}

// b. The simulator's reading of the image: the same requests, from the same rows.
void checkSimSetup(const DeviceImage& image, const SimSetup& setup, const std::vector<Expectation>& expected,
                   const AccessParameters& params)
{
    if (setup.requests.size() != expected.size() || image.origins.size() != expected.size())
        fuzz::fault(QStringLiteral("the simulator reads %1 requests and the image names %2 origins, the lists give %3")
                        .arg(setup.requests.size())
                        .arg(image.origins.size())
                        .arg(expected.size()));
    if (setup.inputBytes != params.NByte_IN || setup.outputBytes != params.NByte_OUT)
        fuzz::fault(QStringLiteral("the simulator's areas are %1 and %2 bytes, ParGen.xml gives %3 and %4")
                        .arg(setup.inputBytes)
                        .arg(setup.outputBytes)
                        .arg(params.NByte_IN)
                        .arg(params.NByte_OUT));
    const bool current = image.layout == DeviceImage::Layout::Current;
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const Expectation& e = expected[n];
        const SimRequest& q = setup.requests[n];
        const QString what = rowName(e.list, e.row);
        if (image.origins[n].list != e.list || image.origins[n].row != e.row || q.list != e.list || q.row != e.row)
            fuzz::fault(QStringLiteral("request %1 should be %2, the image names %3 row %4, the simulator %5 row %6")
                            .arg(n)
                            .arg(what, QLatin1String(listName(image.origins[n].list)))
                            .arg(image.origins[n].row)
                            .arg(QLatin1String(listName(q.list)))
                            .arg(q.row));
        auto same = [&](const char* name, std::int64_t value, std::int64_t expectedValue) {
            if (value != expectedValue)
                fuzz::fault(QStringLiteral("%1: the simulator reads %2 %3, the texts give %4")
                                .arg(what, QLatin1String(name))
                                .arg(value)
                                .arg(expectedValue));
        };
        same("slave address", q.slaveIp, (e.ip[0] << 24) | (e.ip[1] << 16) | (e.ip[2] << 8) | e.ip[3]);
        same("address", q.address, e.address);
        same("points", q.points, e.points);
        same("position", q.position, e.position);
        if (e.function)
            same("function", q.function, *e.function);
        if (current) {
            same("port", q.port, e.port);
            same("unit", q.unitId, e.slaveId);
            same("poll time", q.pollMs, e.pollTime);
            same("max errors", q.maxErrors, e.maxErrors);
            same("start bit", q.startBit, e.startBit);
            same("swap", q.swap, e.swap);
        }
    }
}

// c. The map, the simulator and the row check place each enabled row on the same bytes.
void checkAreas(const RequestTable& table, const AccessParameters& params, const SimSetup& setup)
{
    const SdoList list = table.list();
    AreaMap map(list);
    map.rebuild(table, params);
    const std::int64_t size = params.areaSize(list);
    for (const PlacedRow& placed : map.rows()) {
        if (placed.firstByte() < 0 || placed.lastByte() >= size)
            continue;
        const QString what = rowName(list, placed.row);
        const RowExtent extent = rowExtent(list, table.row(placed.row), params.hardware);
        if (extent.firstBit() != placed.firstBit || extent.bitCount() != placed.bitCount
            || extent.lastByte != placed.lastByte() || extent.position != placed.firstByte())
            fuzz::fault(QStringLiteral("%1: the map places bits %2 + %3 (bytes %4..%5), the row check bits %6 + %7 "
                                       "(bytes %8..%9)")
                            .arg(what)
                            .arg(placed.firstBit)
                            .arg(placed.bitCount)
                            .arg(placed.firstByte())
                            .arg(placed.lastByte())
                            .arg(extent.firstBit())
                            .arg(extent.bitCount())
                            .arg(extent.position)
                            .arg(extent.lastByte));
        const auto request = std::find_if(setup.requests.begin(), setup.requests.end(),
                                          [&](const SimRequest& q) { return q.list == list && q.row == placed.row; });
        if (request == setup.requests.end())
            fuzz::fault(QStringLiteral("%1 is on the map but not among the simulator's requests").arg(what));
        const AreaPlace place = request->place();
        const std::int64_t last = std::int64_t(place.firstByte()) + place.byteSpan() - 1;
        if (place.firstByte() != placed.firstByte() || last != placed.lastByte())
            fuzz::fault(QStringLiteral("%1: the map places bytes %2..%3, the simulator %4..%5")
                            .arg(what)
                            .arg(placed.firstByte())
                            .arg(placed.lastByte())
                            .arg(place.firstByte())
                            .arg(last));
        for (std::int64_t byte = placed.firstByte(); byte <= placed.lastByte(); ++byte)
            if (place.bitsUsedIn(int(byte)) != placed.bitsIn(byte))
                fuzz::fault(QStringLiteral("%1: in byte %2 the map takes bits %3, the simulator %4")
                                .arg(what)
                                .arg(byte)
                                .arg(placed.bitsIn(byte), 2, 16, QLatin1Char('0'))
                                .arg(place.bitsUsedIn(int(byte)), 2, 16, QLatin1Char('0')));
    }
}

// e. The PLC variables of each area lie on exactly the bits the simulator uses for the enabled
// rows of that area (rows that start at one place share one variable, so a row's bits may be
// taken by another row's variable), and no two variables of one row take the same bit.
void checkPlcVariables(const RequestTable& read, const RequestTable& write, const AccessParameters& params,
                       const SimSetup& setup)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9]*(_[A-Za-z0-9]+)*$"));
    for (const PlcTarget target : {PlcTarget{true, true}, PlcTarget{false, false}}) {
        const Expected<PlcVariableList, Error> vars =
            plcVariables(QStringLiteral("consistency"), read, write, params, {}, target, fuzz::builtinMessages());
        if (!vars)
            fuzz::fault(QStringLiteral("the lists pass the check but their PLC variables are refused: %1")
                            .arg(vars.error().text));
        QSet<QString> names;
        // The bits each row's variables take, by list and row.
        std::map<std::pair<int, int>, std::set<std::int64_t>> taken;
        for (const PlcVariable& v : vars->variables) {
            if (!identifier.match(v.name).hasMatch() || isPlcKeyword(v.name) || names.contains(v.name.toUpper()))
                fuzz::fault(QStringLiteral("the PLC variable name \"%1\" is no identifier of its own").arg(v.name));
            names.insert(v.name.toUpper());
            if (target.wordIndexed && v.type != PlcType::Bool && v.type != PlcType::Byte && v.byte % 2 != 0)
                fuzz::fault(
                    QStringLiteral("%1 is a word at odd byte %2 for a word-indexed tool").arg(v.name).arg(v.byte));
            const std::int64_t first = v.byte * 8 + (v.type == PlcType::Bool ? v.bit : 0);
            const std::int64_t count = v.type == PlcType::Bool ? 1 : v.type == PlcType::Byte ? 8 : 16 * v.count;
            auto& bits = taken[{v.area == PlcArea::Input ? 0 : 1, v.row}];
            for (std::int64_t b = first; b < first + count; ++b)
                if (!bits.insert(b).second)
                    fuzz::fault(QStringLiteral("two variables of %1 take bit %2").arg(v.name).arg(b));
        }
        std::array<std::set<std::int64_t>, 2> areaTaken;
        for (const auto& [key, bits] : taken)
            areaTaken[std::size_t(key.first)].insert(bits.begin(), bits.end());
        std::array<std::set<std::int64_t>, 2> areaUsed;
        for (const SimRequest& request : setup.requests) {
            const RequestTable& table = request.list == SdoList::Read ? read : write;
            if (!isRowEnabled(table.row(request.row)))
                continue; // the older image runs disabled rows too; they get no variable
            const AreaPlace place = request.place();
            for (int byte = place.firstByte(); byte < place.firstByte() + place.byteSpan(); ++byte)
                for (int bit = 0; bit < 8; ++bit)
                    if ((place.bitsUsedIn(byte) >> bit) & 1)
                        areaUsed[std::size_t(request.list)].insert(std::int64_t(byte) * 8 + bit);
            const QString function = QStringLiteral("function %1 (").arg(request.function);
            for (const PlcVariable& v : vars->variables)
                if (v.row == request.row && (v.area == PlcArea::Input) == (request.list == SdoList::Read)
                    && !v.comment.contains(function))
                    fuzz::fault(QStringLiteral("%1 names another function than the image's %2")
                                    .arg(v.name)
                                    .arg(request.function));
        }
        for (const SdoList list : {SdoList::Read, SdoList::Write})
            if (areaTaken[std::size_t(list)] != areaUsed[std::size_t(list)])
                fuzz::fault(QStringLiteral("the PLC variables of the %1 do not take the bits the simulator uses")
                                .arg(QLatin1String(listName(list))));
    }
}

// d. CSV out, in and out again; the imported lists saved and loaded again.
// Whether the list holds a row whose every attribute is empty (a disabled row with a blank
// address, which sdo.xml can hold): its CSV line is one of nothing but empty fields, which the
// import skips as a blank spreadsheet row.
bool holdsBlankRow(const RequestTable& table)
{
    for (int r = 1; r <= RequestTable::MaxRows && !table.endsList(r); ++r) {
        const QStringList texts = rowAttributeTexts(table.list(), table.row(r));
        if (std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); }))
            return true;
    }
    return false;
}

void checkCsvAndSave(const RequestTable& read, const RequestTable& write, const AccessParameters& params)
{
    if (holdsBlankRow(read) || holdsBlankRow(write))
        return;
    static const QString savedPath = fuzz::runPath(QStringLiteral("sdo-imported.xml"));
    const MessageTable& messages = fuzz::builtinMessages();
    RequestTable imported[2] = {RequestTable(SdoList::Read), RequestTable(SdoList::Write)};
    QByteArray exported[2];
    for (const RequestTable* table : {&read, &write}) {
        const SdoList list = table->list();
        const QByteArray csv = requestTableCsv(*table);
        Expected<RequestTable, QStringList> back = readRequestTableCsv(csv, list, params, messages);
        if (!back)
            fuzz::fault(QStringLiteral("the %1 exported as CSV is refused by the import: %2")
                            .arg(QLatin1String(listName(list)), back.error().join(QLatin1String(" | "))));
        if (requestTableCsv(*back) != csv)
            fuzz::fault(QStringLiteral("the %1 exported, imported and exported again gives other bytes")
                            .arg(QLatin1String(listName(list))));
        imported[int(list)] = std::move(*back);
        exported[int(list)] = csv;
    }
    if (const Result<> saved = saveRequestTables(savedPath, imported[0], imported[1]); !saved)
        fuzz::fault(QStringLiteral("the imported lists cannot be saved: %1").arg(saved.error()));
    RequestTable reread(SdoList::Read);
    RequestTable rewrite(SdoList::Write);
    const Expected<RequestTablesLoad, Error> load =
        loadRequestTables(savedPath, params.defaultPort, reread, rewrite, messages);
    if (!load)
        fuzz::fault(QStringLiteral("the sdo.xml saved from the imported lists cannot be read or stops: %1")
                        .arg(load.error().text));
    if (requestTableCsv(reread) != exported[0] || requestTableCsv(rewrite) != exported[1])
        fuzz::fault("the sdo.xml saved from the imported lists loads other lists");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ActiveConfiguration configuration = fuzz::runConfiguration(QStringLiteral("consistency"));
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(kSeparator);
    const std::string_view parGenPart = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
    const std::string_view sdoPart = split == std::string_view::npos ? input : input.substr(split + kSeparator.size());
    fuzz::writeInputOrRemove(configuration.parGenPath(), reinterpret_cast<const std::uint8_t*>(parGenPart.data()),
                             parGenPart.size());
    fuzz::writeInputOrRemove(configuration.sdoPath(), reinterpret_cast<const std::uint8_t*>(sdoPart.data()),
                             sdoPart.size());
    const MessageTable& messages = fuzz::builtinMessages();

    // check passes exactly when build succeeds, for every input.
    const ConfigurationRead checked = readConfiguration(configuration, messages);
    const Expected<DeviceImage, Error> image = BuildDeviceImage(configuration, messages);
    if (checked.faults.empty() != image.ok())
        fuzz::fault(image ? QStringLiteral("check fails (%1) but the image builds").arg(checked.faults.front().text)
                          : QStringLiteral("check passes but the image does not build: %1").arg(image.error().text));
    if (!image)
        return 0;

    // What passes is what the dialogs' checks pass: Set Communication's for the file's hardware
    // and Set Access's OK for the lists.
    const Result<ParGenFile> parGen = ParGenFile::load(configuration.parGenPath());
    if (!parGen)
        fuzz::fault(QStringLiteral("the image builds but ParGen.xml cannot be read: %1").arg(parGen.error()));
    const GeneralParameters shown = GeneralParameters::fromFile(*parGen);
    if (!Controllo_Dati(shown).empty())
        fuzz::fault("the image builds but Set Communication refuses the values of ParGen.xml");
    const Result<SdoCheckReport> sdoCheck = checkSdoFile(configuration, messages);
    if (!sdoCheck || !sdoCheck->lines.isEmpty())
        fuzz::fault("the image builds but the lists fail the checks of Set Access");

    const Result<AccessParameters> params = AccessParameters::read(configuration.parGenPath());
    if (!params)
        fuzz::fault(QStringLiteral("ParGen.xml passed the check but the lists cannot read it: %1").arg(params.error()));
    const bool current = hardwareOf(*parGen) == Hardware::WithDipSwitch;
    if (params->dipSwitch() != current)
        fuzz::fault("the lists and the builder read another hardware from ParGen.xml");
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    const Expected<RequestTablesLoad, Error> load =
        loadRequestTables(configuration.sdoPath(), params->defaultPort, read, write, messages);
    if (!load)
        fuzz::fault("sdo.xml passed the check but its lists do not load completely");
    if (read != checked.readTable || write != checked.writeTable)
        fuzz::fault("the check read other lists than the access dialog loads");

    // d. first: it does not depend on the image.
    checkCsvAndSave(read, write, *params);

    // a.
    if (image->layout != (current ? DeviceImage::Layout::Current : DeviceImage::Layout::Older))
        fuzz::fault("the image is not built in the layout of the hardware ParGen.xml names");
    const Result<DecodedImage> decoded = decodeDeviceImage(image->bytes, fuzz::builtinMessages());
    if (!decoded || decoded->layout != image->layout || !decoded->checksumRight)
        fuzz::fault("the built image does not decode as its layout with a right checksum");

    // b.
    const std::vector<Expectation> expected = expectedRequests(read, write, current);
    checkDecodedImage(*decoded, expected, shown, *params, parGen->exists(), parGenAsTheDialogWritesIt(*parGen, shown));
    const SimSetup setup = readSimSetup(*image);
    checkSimSetup(*image, setup, expected, *params);

    // c.
    checkAreas(read, *params, setup);
    checkAreas(write, *params, setup);

    // e.
    checkPlcVariables(read, write, *params, setup);

    return 0;
}
