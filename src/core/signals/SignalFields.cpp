/*
 * Translates between a typed signal and an array of texts indexed by SignalField. signalTexts
 * writes the array. signalOf reads one: it reports required fields left empty, parses each field
 * on its own, then weighs table, type, bit and address against each other. It gathers faults
 * instead of stopping at the first, and gives a signal only when there are none. The small parsers
 * answer nullopt for a bad text and leave the message to signalOf.
 */
#include "core/signals/SignalFields.h"

#include "core/lang/MessageTable.h"
#include "core/signals/SignalCodec.h"
#include "foundation/Convert.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace marvex {

namespace {

// The index is the SignalField value, so each name must stand at its enumerator's place. The array
// size does not catch two names swapped.
constexpr std::array<const char*, kSignalFieldCount> kFieldNames = {
    "Name", "List",  "Slave", "Unit",   "Table", "Address",     "Type",
    "Bit",  "Order", "Scale", "Offset", "Units", "Description",
};

constexpr int kLastAddress = 65535;
constexpr int kLastBit = 15;
constexpr int kLastUnit = 255;

// A decimal number of digits only (no sign, no blanks), at most max; nullopt otherwise.
std::optional<int> digitsValue(const QString& text, int max)
{
    // Six digits give at most 999999, so the sum below cannot overflow before it is compared with
    // max. Leading zeros count towards the six: "000502" reads as 502, "0000502" is refused.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> signalUnitOf(const QString& text)
{
    return digitsValue(text, kLastUnit);
}

std::optional<SlaveValue> slaveOf(const QString& text)
{
    SlaveValue slave;
    QString host = text;
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
        const std::optional<int> port = digitsValue(text.mid(colon + 1), 65535);
        if (!port || *port < 1)
            return std::nullopt;
        slave.port = *port;
        slave.portGiven = true;
        host = text.left(colon);
    }
    // split keeps empty parts, so "10..0.1" still has four, and digitsValue refuses the empty one
    // below.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // The length is checked here because digitsValue alone would take "0010" as 10.
        const std::optional<int> octet = part.size() <= 3 ? digitsValue(part, 255) : std::nullopt;
        if (!octet)
            return std::nullopt;
        octets[size_t(i)] = *octet;
    }
    slave.address = Ipv4Address::of(octets);
    return slave;
}

namespace {

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

const char* signalFieldName(SignalField field)
{
    return kFieldNames[size_t(field)];
}

std::optional<SignalField> signalFieldOf(const QString& name)
{
    const QString text = trimControl(name);
    for (int f = 0; f < kSignalFieldCount; ++f)
        if (text.compare(QLatin1String(kFieldNames[size_t(f)]), Qt::CaseInsensitive) == 0)
            return SignalField(f);
    return std::nullopt;
}

bool signalFieldOptional(SignalField field)
{
    // A field not listed here is required, so signalOf demands a value for a new enumerator until
    // it is added.
    switch (field) {
    case SignalField::Bit:
    case SignalField::Order:
    case SignalField::Scale:
    case SignalField::Offset:
    case SignalField::Units:
    case SignalField::Description: return true;
    default: return false;
    }
}

const char* signalListName(SdoList list)
{
    return list == SdoList::Read ? "read" : "write";
}

QString signalSlaveText(const Signal& signal)
{
    QString text = signal.slave.text();
    // slaveOf fills in the default port when none is named, so leaving it out loses nothing on
    // reading back.
    if (signal.port != kDefaultTcpPort)
        text += QLatin1Char(':') + QString::number(signal.port);
    return text;
}

QString signalNumberText(double value)
{
    return numberText(value);
}

std::array<QString, kSignalFieldCount> signalTexts(const Signal& signal)
{
    // The texts stand in SignalField order. They are all QString, so the compiler would not notice
    // two of them swapped.
    return {
        signal.name,
        QLatin1String(signalListName(signal.list)),
        signalSlaveText(signal),
        QString::number(signal.unit),
        QLatin1String(modbusTableName(signal.table)),
        QString::number(signal.address),
        signalTypeName(signal.type),
        signal.bit ? QString::number(*signal.bit) : QString(),
        QLatin1String(wordOrderName(signal.order)),
        signalNumberText(signal.scale),
        signalNumberText(signal.offset),
        signal.units,
        signal.description,
    };
}

Expected<Signal, std::vector<SignalFault>> signalOf(const SignalTexts& texts, const MessageTable& messages)
{
    Signal signal;
    std::vector<SignalFault> faults;
    auto fault = [&](SignalField field, const QString& text) { faults.push_back({field, text}); };
    // Blanks alone count as not given: an optional field then keeps its default, a required one is
    // reported missing.
    auto given = [&](SignalField field) {
        const std::optional<QString>& text = texts[size_t(field)];
        return text && !trimControl(*text).isEmpty();
    };
    auto trimmed = [&](SignalField field) { return trimControl(texts[size_t(field)].value_or(QString())); };
    auto wrong = [&](SignalField field, Msg m) { fault(field, messages.msg(m).arg(trimmed(field))); };
    // These faults come first in the list, which matters to a caller that shows only the front
    // one. The field's own block below skips a missing field, so it is not reported twice.
    for (int f = 0; f < kSignalFieldCount; ++f)
        if (!signalFieldOptional(SignalField(f)) && !given(SignalField(f)))
            fault(SignalField(f), messages.msg(Msg::SignalValueMissing));

    // The three free texts are stored as they came, blanks at both ends included; names are
    // trimmed only where they are compared.
    signal.name = texts[size_t(SignalField::Name)].value_or(QString());
    signal.units = texts[size_t(SignalField::Units)].value_or(QString());
    signal.description = texts[size_t(SignalField::Description)].value_or(QString());

    if (given(SignalField::List)) {
        const QString list = trimmed(SignalField::List);
        if (list.compare(QLatin1String(signalListName(SdoList::Read)), Qt::CaseInsensitive) == 0)
            signal.list = SdoList::Read;
        else if (list.compare(QLatin1String(signalListName(SdoList::Write)), Qt::CaseInsensitive) == 0)
            signal.list = SdoList::Write;
        else
            wrong(SignalField::List, Msg::SignalListWrong);
    }
    if (given(SignalField::Slave)) {
        if (const std::optional<SlaveValue> slave = slaveOf(trimmed(SignalField::Slave))) {
            signal.slave = slave->address;
            signal.port = slave->port;
        } else {
            wrong(SignalField::Slave, Msg::SignalSlaveWrong);
        }
    }
    if (given(SignalField::Unit)) {
        if (const std::optional<int> unit = signalUnitOf(trimmed(SignalField::Unit)))
            signal.unit = *unit;
        else
            wrong(SignalField::Unit, Msg::SignalUnitWrong);
    }
    // This flag and the two like it keep the checks at the end from judging a default value when
    // the text was missing or unreadable.
    bool tableRead = false;
    if (given(SignalField::Table)) {
        if (const std::optional<ModbusTable> table = modbusTableOf(trimmed(SignalField::Table))) {
            signal.table = *table;
            tableRead = true;
        } else {
            wrong(SignalField::Table, Msg::SignalTableWrong);
        }
    }
    bool addressRead = false;
    if (given(SignalField::Address)) {
        if (const std::optional<int> address = digitsValue(trimmed(SignalField::Address), kLastAddress)) {
            signal.address = *address;
            addressRead = true;
        } else {
            wrong(SignalField::Address, Msg::SignalAddressWrong);
        }
    }
    bool typeRead = false;
    if (given(SignalField::Type)) {
        if (const std::optional<SignalType> type = signalTypeOf(trimmed(SignalField::Type))) {
            signal.type = *type;
            typeRead = true;
        } else {
            wrong(SignalField::Type, Msg::SignalTypeWrong);
        }
    }
    // True even when the bit does not parse, so a Bool with bit "16" is told that its bit is wrong
    // and not also that it is missing.
    const bool bitGiven = given(SignalField::Bit);
    if (bitGiven) {
        if (const std::optional<int> bit = digitsValue(trimmed(SignalField::Bit), kLastBit))
            signal.bit = *bit;
        else
            wrong(SignalField::Bit, Msg::SignalBitWrong);
    }
    if (given(SignalField::Order)) {
        if (const std::optional<WordOrder> order = wordOrderOf(trimmed(SignalField::Order)))
            signal.order = *order;
        else
            wrong(SignalField::Order, Msg::SignalOrderWrong);
    }
    if (given(SignalField::Scale)) {
        if (const std::optional<double> scale = numberOf(trimmed(SignalField::Scale))) {
            signal.scale = *scale;
            // Zero parses as a number, so it needs its own test. The value is stored, but the
            // fault keeps the signal from being returned.
            if (*scale == 0)
                fault(SignalField::Scale, messages.msg(Msg::SignalFieldScaleZero));
        } else {
            wrong(SignalField::Scale, Msg::SignalNumberWrong);
        }
    }
    if (given(SignalField::Offset)) {
        if (const std::optional<double> offset = numberOf(trimmed(SignalField::Offset)))
            signal.offset = *offset;
        else
            wrong(SignalField::Offset, Msg::SignalNumberWrong);
    }

    // What the type, the table and the bit say together.
    if (tableRead && typeRead) {
        const QString table = QLatin1String(modbusTableName(signal.table));
        const QString type = signalTypeName(signal.type);
        const bool isBool = signal.type.type == DataType::Bool;
        // The chain gives at most one fault, so a type the table cannot hold hides any complaint
        // about its bit. In the last case a type of two registers at 65535 would end at 65535 + 2
        // - 1 = 65536 and is refused; at 65534 it ends at 65535 and fits.
        if (isBitTable(signal.table) && !isBool)
            fault(SignalField::Type, messages.msg(Msg::SignalTypeNotInTable).arg(table, type));
        else if (bitGiven && (!isBool || isBitTable(signal.table)))
            fault(SignalField::Bit, messages.msg(Msg::SignalFieldBitNotBool).arg(type, table));
        else if (isBool && !isBitTable(signal.table) && !bitGiven)
            fault(SignalField::Bit, messages.msg(Msg::SignalBitMissing).arg(table));
        else if (addressRead && !isBitTable(signal.table)
                 && signal.address + signal.type.registers() - 1 > kLastAddress)
            fault(SignalField::Address,
                  messages.msg(Msg::SignalPastLastAddress).arg(signal.type.registers()).arg(signal.address));
    }
    if (!faults.empty())
        return fail(std::move(faults));
    return signal;
}

std::vector<std::optional<std::size_t>> earlierSameName(const SignalList& signalList)
{
    std::vector<std::optional<std::size_t>> earlier(signalList.size());
    QHash<QString, std::size_t> first;
    for (std::size_t i = 0; i < signalList.size(); ++i) {
        const QString key = trimControl(signalList[i].name).toCaseFolded();
        // Only the first holder of a name is entered, so later ones point to it and not to each
        // other: "Pump", "pump", "PUMP" give nullopt, 0, 0.
        if (const auto at = first.constFind(key); at != first.cend())
            earlier[i] = *at;
        else
            first.insert(key, i);
    }
    return earlier;
}

} // namespace marvex
