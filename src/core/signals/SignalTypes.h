#pragma once
// What a signal's registers mean: the Modbus table they lie in, their data type and the order of
// their words and bytes. The names are those of the signal file, the CSV form and marvex-cli; each
// is read and written in one place here.
#include <QString>
#include <optional>

namespace marvex {

// The Modbus table of a signal.
enum class ModbusTable { Coil, DiscreteInput, HoldingRegister, InputRegister };

// "coil", "discrete input", "holding register", "input register"
const char* modbusTableName(ModbusTable table);
// The table a name gives, in any letter case, blanks at both ends passed over; nullopt for
// any other text.
std::optional<ModbusTable> modbusTableOf(const QString& name);
// Coils and discrete inputs hold one bit per address; the others a 16-bit register.
inline bool isBitTable(ModbusTable table)
{
    return table == ModbusTable::Coil || table == ModbusTable::DiscreteInput;
}

// The data type of a signal. BOOL is a coil or discrete input, or one bit (0..15) of a register;
// STRING holds SignalType::length registers, two characters each.
enum class DataType { Bool, Int16, UInt16, Int32, UInt32, Float32, Int64, UInt64, Float64, String };

struct SignalType {
    DataType type = DataType::UInt16;
    int length = 0; // STRING(n): n registers; 0 for every other type

    // The registers the value takes (1 for BOOL of a register and the 16-bit types, 2, 4, or
    // the string's length); a BOOL of a coil or discrete input takes one bit instead.
    int registers() const;
    bool operator==(const SignalType&) const = default;
};

// "BOOL", "INT16", ..., "STRING(8)"
QString signalTypeName(const SignalType& type);
// The type a name gives, in any letter case, blanks at both ends passed over; STRING(n) with n
// 1..123 (the registers one read carries); nullopt for any other text.
std::optional<SignalType> signalTypeOf(const QString& name);

// The order of the words and bytes of a value of two or four registers as the slave holds it,
// named by the bytes of a 32-bit value ABCD (A the most significant byte):
//   ABCD  high word first, high byte first (big-endian, the Modbus default)
//   CDAB  low word first, high byte first
//   BADC  high word first, low byte first
//   DCBA  low word first, low byte first (little-endian)
// For 64-bit values CDAB and DCBA put the four words in reverse order.
enum class WordOrder { ABCD, CDAB, BADC, DCBA };

const char* wordOrderName(WordOrder order);
std::optional<WordOrder> wordOrderOf(const QString& name);
// Whether the words come low word first (CDAB, DCBA) and whether the bytes of each word come
// low byte first (BADC, DCBA).
inline bool lowWordFirst(WordOrder order)
{
    return order == WordOrder::CDAB || order == WordOrder::DCBA;
}
inline bool lowByteFirst(WordOrder order)
{
    return order == WordOrder::BADC || order == WordOrder::DCBA;
}

} // namespace marvex
