/*
 * Translates tables, data types and word orders to and from their names. Both directions search
 * the same constant arrays, so a name that is written can be read back, and a new enumerator needs
 * its row there. STRING(n) is the exception: its length is part of the name, so it is built and
 * parsed apart from the array.
 */
#include "core/signals/SignalTypes.h"

#include "foundation/Convert.h"

#include <array>
#include <utility>

namespace marvex {

namespace {

// The size is written out here and in the arrays below. A row removed without lowering it leaves a
// zeroed row with a null name, which an empty text would then match.
constexpr std::array<std::pair<ModbusTable, const char*>, 4> kTables{{
    {ModbusTable::Coil, "coil"},
    {ModbusTable::DiscreteInput, "discrete input"},
    {ModbusTable::HoldingRegister, "holding register"},
    {ModbusTable::InputRegister, "input register"},
}};

struct TypeName {
    DataType type;
    const char* name;
    int registers;
};

constexpr std::array<TypeName, 10> kTypes{{
    {DataType::Bool, "BOOL", 1},
    {DataType::Int16, "INT16", 1},
    {DataType::UInt16, "UINT16", 1},
    {DataType::Int32, "INT32", 2},
    {DataType::UInt32, "UINT32", 2},
    {DataType::Float32, "FLOAT32", 2},
    {DataType::Int64, "INT64", 4},
    {DataType::UInt64, "UINT64", 4},
    {DataType::Float64, "FLOAT64", 4},
    {DataType::String, "STRING", 0},
}};

constexpr std::array<std::pair<WordOrder, const char*>, 4> kOrders{{
    {WordOrder::ABCD, "ABCD"},
    {WordOrder::CDAB, "CDAB"},
    {WordOrder::BADC, "BADC"},
    {WordOrder::DCBA, "DCBA"},
}};

// The most registers one read carries, and so the longest string.
constexpr int kMaxStringRegisters = 123;

} // namespace

const char* modbusTableName(ModbusTable table)
{
    for (const auto& [t, name] : kTables)
        if (t == table)
            return name;
    return "";
}

std::optional<ModbusTable> modbusTableOf(const QString& name)
{
    const QString text = trimControl(name);
    for (const auto& [t, n] : kTables)
        if (text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

int SignalType::registers() const
{
    // Has to come before the search, since the STRING row holds 0 registers.
    if (type == DataType::String)
        return length;
    for (const TypeName& t : kTypes)
        if (t.type == type)
            return t.registers;
    return 1;
}

QString signalTypeName(const SignalType& type)
{
    for (const TypeName& t : kTypes)
        if (t.type == type.type)
            return type.type == DataType::String ? QStringLiteral("STRING(%1)").arg(type.length)
                                                 : QLatin1String(t.name);
    return {};
}

std::optional<SignalType> signalTypeOf(const QString& name)
{
    // The names in kTypes have to be upper case, because the comparison below is exact.
    const QString text = trimControl(name).toUpper();
    if (text.startsWith(QLatin1String("STRING(")) && text.endsWith(QLatin1Char(')'))) {
        // The prefix takes 7 characters and the closing bracket 1: "STRING(16)" has 10, so 2 are
        // read from index 7. The shortest text that gets here is "STRING()" with 8, so the count
        // is never negative.
        const std::optional<int> n = toInt(text.mid(7, text.size() - 8));
        if (n && *n >= 1 && *n <= kMaxStringRegisters)
            return SignalType{DataType::String, *n};
        return std::nullopt;
    }
    // A bare "STRING" is passed over and gives nullopt, as it would otherwise become a text of no
    // registers.
    for (const TypeName& t : kTypes)
        if (t.type != DataType::String && text == QLatin1String(t.name))
            return SignalType{t.type, 0};
    return std::nullopt;
}

const char* wordOrderName(WordOrder order)
{
    for (const auto& [o, name] : kOrders)
        if (o == order)
            return name;
    return "";
}

std::optional<WordOrder> wordOrderOf(const QString& name)
{
    const QString text = trimControl(name);
    for (const auto& [o, n] : kOrders)
        if (text.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return o;
    return std::nullopt;
}

} // namespace marvex
