/*
 * Matches signals to the Modbus requests that read or write them and works out which bytes and bit
 * of the area hold them. placeSignal searches the requests and hands the one it finds to placeIn
 * for the arithmetic. The check and the JSON both start from the SignalPlace that comes back, and
 * signalPlcAddress takes one as an argument, so they agree on where a signal lies. Nothing is
 * cached: a place holds only for the requests it was computed from and has to be computed again
 * when they change.
 */
#include "core/signals/SignalPlace.h"

#include "core/lang/MessageTable.h"
#include "core/plc/PlcFiles.h"

#include <QJsonArray>

namespace marvex {

RequestType requestTypeOfTable(ModbusTable table)
{
    switch (table) {
    case ModbusTable::Coil: return RequestType::CoilStatus;
    case ModbusTable::DiscreteInput: return RequestType::InputStatus;
    case ModbusTable::HoldingRegister: return RequestType::HoldingRegister;
    case ModbusTable::InputRegister: return RequestType::InputRegister;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new table is added without a case.
    return RequestType::HoldingRegister;
}

namespace {

// Compares everything but the addresses, which placeSignal tests itself. A disabled request never
// matches, so a signal that only disabled requests cover ends as not carried rather than torn.
bool asks(const ModbusRequest& r, const Signal& s)
{
    return r.enabled && r.list == s.list && r.slave == s.slave && r.port == s.port && r.unit == s.unit
           && r.type == requestTypeOfTable(s.table);
}

bool isRegisterBool(const Signal& s)
{
    return !isBitTable(s.table) && s.type.type == DataType::Bool;
}

// When this is false for a BOOL of a register, placeIn gives the register's first byte and leaves
// areaBit empty.
bool validRegisterBit(const Signal& s)
{
    return s.bit && *s.bit >= 0 && *s.bit <= 15;
}

// The place of a signal inside the request that holds all of it.
SignalPlace placeIn(const Signal& s, const ModbusRequest& r)
{
    SignalPlace place;
    place.state = SignalState::Carried;
    place.rows = {r.row};
    // Not negative, since placeSignal passes only a request whose range holds the whole signal;
    // the division and remainder by 8 below rely on that.
    const int offset = s.address - r.address;
    if (isBitTable(s.table)) {
        // With Position 10, Start Bit 6 and offset 3 this is bit 9, which lies in byte 11 at bit
        // 1.
        const int bit = r.startBit + offset;
        place.byte = r.position + bit / 8;
        place.areaBit = bit % 8;
        place.bytes = {place.byte};
        return place;
    }
    const int first = r.position + 2 * offset;
    if (isRegisterBool(s)) {
        place.byte = first;
        if (validRegisterBit(s)) {
            const bool highByte = *s.bit >= 8;
            // The second byte is taken when the half wanted and Swap agree. Bit 11 is in the high
            // half: with Swap off it lies in the first byte, with Swap on in the second, and at
            // bit 3 of that byte either way.
            place.byte = first + (highByte == r.swap ? 1 : 0);
            place.areaBit = *s.bit % 8;
        }
        place.bytes = {place.byte};
        return place;
    }
    place.byte = first;
    // Swap exchanges the two bytes inside each register and leaves the order of the registers
    // alone. Two registers from byte 4 with Swap on give bytes 5, 4, 7, 6, while place.byte stays
    // 4, the lowest byte of the value.
    for (int k = 0; k < signalWidth(s); ++k) {
        const int high = first + 2 * k + (r.swap ? 1 : 0);
        const int low = first + 2 * k + (r.swap ? 0 : 1);
        place.bytes.push_back(high);
        place.bytes.push_back(low);
    }
    return place;
}

QString listName(SdoList list, const MessageTable& messages)
{
    return messages.msg(list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList);
}

QString rowsText(const std::vector<int>& rows)
{
    QStringList texts;
    for (const int row : rows)
        texts << QString::number(row);
    return texts.join(QStringLiteral(", "));
}

QJsonValue orNull(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

const char* signalStateName(SignalState state)
{
    switch (state) {
    case SignalState::Carried: return "carried";
    case SignalState::NotCarried: return "not-carried";
    case SignalState::Torn: return "torn";
    }
    return "";
}

int signalWidth(const Signal& signal)
{
    return isBitTable(signal.table) ? 1 : signal.type.registers();
}

SignalPlace placeSignal(const Signal& signal, const std::vector<ModbusRequest>& requests)
{
    // Both ranges are half open and kept in 64 bits, so that adding the width or the number of
    // points does not overflow an int.
    const std::int64_t first = signal.address;
    const std::int64_t end = first + signalWidth(signal);
    std::vector<int> partial;
    for (const ModbusRequest& r : requests) {
        if (!asks(r, signal))
            continue;
        const std::int64_t from = r.address;
        const std::int64_t to = from + r.points;
        // The first request that holds the whole signal ends the search, and the partial rows
        // found before it are dropped. A signal at 10 and 11 is torn by a request for 0 to 10
        // alone, but carried when a later one reads 10 to 19.
        if (from <= first && end <= to)
            return placeIn(signal, r);
        // Ranges that merely touch do not count: a request whose last address is 9 holds no part
        // of a signal at 10.
        if (from < end && first < to)
            partial.push_back(r.row);
    }
    SignalPlace place;
    // With no partial rows the place keeps its defaults, NotCarried and byte -1.
    if (!partial.empty()) {
        place.state = SignalState::Torn;
        place.rows = std::move(partial);
    }
    return place;
}

SignalPlace placeSignal(const Signal& signal, const Configuration& configuration)
{
    return placeSignal(signal, configuration.requests(signal.list));
}

QString signalPlcAddress(const Signal& signal, const SignalPlace& place)
{
    if (place.state != SignalState::Carried)
        return {};
    PlcVariable variable;
    variable.area = signal.list == SdoList::Read ? PlcArea::Input : PlcArea::Output;
    variable.byte = place.byte;
    // Tests whether there is a bit, not its value, so bit 0 is still written as a BOOL.
    if (place.areaBit) {
        variable.type = PlcType::Bool;
        variable.bit = *place.areaBit;
    } else {
        // The type only selects the form of the address and says nothing of the signal's own type:
        // a FLOAT32 at byte 4 is written as a word, at byte 5 as a byte.
        variable.type = place.byte % 2 == 0 ? PlcType::Word : PlcType::Byte;
    }
    return plcAddress(variable, plcTargetOf(PlcFormat::PlcOpen).wordIndexed);
}

SignalCheck checkSignals(const SignalList& signalList, const Configuration& configuration, const MessageTable& messages)
{
    SignalCheck check;
    for (const Signal& s : signalList) {
        const SignalPlace place = placeSignal(s, configuration);
        if (place.state == SignalState::Torn) {
            // Both messages get the same five arguments. The arg call with several strings
            // replaces them in one pass, so a %1 inside a signal's name is not taken for a
            // placeholder.
            check.refusals << messages.msg(place.rows.size() == 1 ? Msg::SignalTornOneRow : Msg::SignalTorn)
                                  .arg(s.name, QString::number(signalWidth(s)), QString::number(s.address),
                                       rowsText(place.rows), listName(s.list, messages));
        } else if (place.state == SignalState::NotCarried) {
            check.warnings << messages.msg(Msg::SignalNotCarried)
                                  .arg(s.name, listName(s.list, messages), QLatin1String(modbusTableName(s.table)),
                                       QString::number(s.address), s.slave.text(), QString::number(s.port),
                                       QString::number(s.unit));
        }
    }
    return check;
}

SignalCheck checkSignals(const SignalList& signalList, const RequestTable& read, const RequestTable& write,
                         const AccessParameters& params, const MessageTable& messages)
{
    Configuration lists;
    lists.access = params;
    // Only the requests of each reading are used and nothing else it returns is looked at, so the
    // rows must have passed their own checks before this call.
    lists.read = readRequestList(read, params).requests;
    lists.write = readRequestList(write, params).requests;
    return checkSignals(signalList, lists, messages);
}

QJsonObject signalsJson(const SignalList& signalList, const Configuration& configuration)
{
    QJsonArray array;
    for (const Signal& s : signalList) {
        const SignalPlace place = placeSignal(s, configuration);
        const bool carried = place.state == SignalState::Carried;
        QJsonObject o;
        o.insert(QStringLiteral("name"), s.name);
        o.insert(QStringLiteral("description"), s.description);
        o.insert(QStringLiteral("list"), s.list == SdoList::Read ? QStringLiteral("read") : QStringLiteral("write"));
        o.insert(QStringLiteral("slave"), s.slave.text());
        o.insert(QStringLiteral("port"), s.port);
        o.insert(QStringLiteral("unit"), s.unit);
        o.insert(QStringLiteral("table"), QLatin1String(modbusTableName(s.table)));
        o.insert(QStringLiteral("address"), s.address);
        o.insert(QStringLiteral("type"), signalTypeName(s.type));
        // A bit stored with any other kind of signal is written as null, since it has no meaning
        // there.
        o.insert(QStringLiteral("bit"), orNull(isRegisterBool(s) ? s.bit : std::nullopt));
        o.insert(QStringLiteral("order"), QLatin1String(wordOrderName(s.order)));
        o.insert(QStringLiteral("scale"), s.scale);
        o.insert(QStringLiteral("offset"), s.offset);
        o.insert(QStringLiteral("units"), s.units);
        // Keys stay present with null when the signal is not carried, so the -1 of SignalPlace
        // never gets into the output.
        o.insert(QStringLiteral("byte"), carried ? QJsonValue(place.byte) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("area_bit"), orNull(carried ? place.areaBit : std::nullopt));
        o.insert(QStringLiteral("state"), QLatin1String(signalStateName(place.state)));
        o.insert(QStringLiteral("plc"),
                 carried ? QJsonValue(signalPlcAddress(s, place)) : QJsonValue(QJsonValue::Null));
        array.append(o);
    }
    return QJsonObject{{QStringLiteral("signals"), array}};
}

} // namespace marvex
