/*
 * Answers questions about Modbus requests from two constant tables, one by request type and one by
 * function code. Text enters through requestTypeOf(), whose RequestType is the key for the texts
 * and codes; a code from functionCodeOf() leads through modbusFunction() to the limits that
 * fitsModbus() checks. The "older" functions use another numbering, in which a write type is just
 * 1 or 3. No state changes, so calls may come in any order.
 */
#include "core/access/ModbusFunctions.h"

namespace marvex {

namespace {

struct TypeInfo {
    RequestType type;
    std::string_view upper; // the text in upper case, as it is compared
    const char* text;       // the text as the dialogs write it
    bool bits;
    bool inWriteList;
    int readCode;
    // The write codes are 0 for types that can only be read.
    int writeSingle;
    int writeMultiple;
    int olderWriteCode;
};

// The rows must stand in the order of the RequestType values, because infoOf() uses the value as
// index without a check.
constexpr TypeInfo kTypes[] = {
    {RequestType::CoilStatus, "COIL STATUS", "Coil Status", true, true, 1, 5, 15, 1},
    {RequestType::InputStatus, "INPUT STATUS", "Input Status", true, false, 2, 0, 0, 3},
    {RequestType::HoldingRegister, "HOLDING REGISTER", "Holding Register", false, true, 3, 6, 16, 3},
    {RequestType::InputRegister, "INPUT REGISTER", "Input Register", false, false, 4, 0, 0, 3},
};

// The read limits both come to 250 data bytes (2000 / 8 and 125 * 2), the multiple-write limits to
// 246 (1968 / 8 and 123 * 2).
constexpr ModbusFunction kFunctions[] = {
    {1, true, false, 2000, Msg::SimFunctionReadCoils, "read coil status"},
    {2, true, false, 2000, Msg::SimFunctionReadInputStatus, "read input status"},
    {3, false, false, 125, Msg::SimFunctionReadHoldingRegisters, "read holding registers"},
    {4, false, false, 125, Msg::SimFunctionReadInputRegisters, "read input registers"},
    {5, true, true, 1, Msg::SimFunctionWriteSingleCoil, "write single coil"},
    {6, false, true, 1, Msg::SimFunctionWriteSingleRegister, "write single holding register"},
    {15, true, true, 1968, Msg::SimFunctionWriteMultipleCoils, "write multiple coils"},
    {16, false, true, 123, Msg::SimFunctionWriteMultipleRegisters, "write multiple holding registers"},
};

const TypeInfo& infoOf(RequestType type)
{
    return kTypes[int(type)];
}

bool isTrimmed(char c)
{
    // Without the cast, UTF-8 bytes from 128 up would be negative where char is signed, and would
    // be trimmed as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

} // namespace

// Case and outer blanks do not matter, inner ones do: " holding register " matches, two blanks
// between the words do not. "Input Status" gives nullopt for the write list.
std::optional<RequestType> requestTypeOf(SdoList list, std::string_view text)
{
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    for (const TypeInfo& t : kTypes) {
        // Equal sizes also keep t.upper[i] in range below.
        if (text.size() != t.upper.size() || (list == SdoList::Write && !t.inWriteList))
            continue;
        bool same = true;
        for (std::size_t i = 0; i < text.size() && same; ++i)
            same = upper(text[i]) == t.upper[i];
        if (same)
            return t.type;
    }
    return std::nullopt;
}

std::optional<RequestType> requestTypeOf(SdoList list, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return requestTypeOf(list, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

const char* requestTypeText(RequestType type)
{
    return infoOf(type).text;
}

QStringList requestTypeTexts(SdoList list)
{
    QStringList texts;
    for (const TypeInfo& t : kTypes) {
        if (list == SdoList::Read || t.inWriteList)
            texts << QLatin1String(t.text);
    }
    return texts;
}

bool isBitRequestType(RequestType type)
{
    return infoOf(type).bits;
}

// Writing coils gives 5 for one point and 15 for any other count; a read-only type gives 0, which
// modbusFunction() does not know.
int functionCodeOf(SdoList list, RequestType type, std::int64_t points)
{
    const TypeInfo& t = infoOf(type);
    if (list == SdoList::Read)
        return t.readCode;
    return points == 1 ? t.writeSingle : t.writeMultiple;
}

int olderTypeCodeOf(SdoList list, RequestType type)
{
    const TypeInfo& t = infoOf(type);
    return list == SdoList::Read ? t.readCode : t.olderWriteCode;
}

// An unknown read code gives 0, but for writing every code except 1 counts as holding registers:
// code 3 with 10 points gives 16.
int olderFunctionCode(SdoList list, std::uint32_t typeCode, std::int64_t points)
{
    if (list == SdoList::Read)
        return typeCode >= 1 && typeCode <= 4 ? int(typeCode) : 0;
    return functionCodeOf(list, typeCode == 1 ? RequestType::CoilStatus : RequestType::HoldingRegister, points);
}

// The pointer leads into the static table, so it stays valid and must not be freed.
const ModbusFunction* modbusFunction(int code)
{
    for (const ModbusFunction& f : kFunctions) {
        if (f.code == code)
            return &f;
    }
    return nullptr;
}

bool fitsModbus(const ModbusFunction& function, std::int64_t address, std::int64_t points)
{
    return points >= 1 && points <= function.maxPoints && address >= 0 && address + points <= kModbusAddressSpace;
}

// Bits are rounded up to whole bytes: 10 coils take (10 + 7) / 8 = 2 bytes, 10 registers 20. An
// unknown function is counted as registers.
std::int64_t dataBytesOf(int function, std::int64_t points)
{
    const ModbusFunction* f = modbusFunction(function);
    return f && f->bits ? (points + 7) / 8 : 2 * points;
}

} // namespace marvex
