#include "core/image/ImageLayout.h"

namespace marvex::image {

namespace {

// The Modbus types a request list knows: the read function code (also the type code of an
// older read entry), the two write function codes (one point, several points; 0 where the
// write list does not know the type) and the type code of an older write entry.
struct ModbusType {
    std::string_view name;
    int read;
    int writeSingle;
    int writeMultiple;
    int olderWrite;
};

constexpr ModbusType kModbusTypes[] = {
    {"COIL STATUS", 1, 5, 15, 1},
    {"INPUT STATUS", 2, 0, 0, 3},
    {"HOLDING REGISTER", 3, 6, 16, 3},
    {"INPUT REGISTER", 4, 0, 0, 3},
};

// Any other type text: function code 0; older type code 3 in both lists.
constexpr int kOlderOtherType = 3;

struct FunctionName {
    std::uint32_t code;
    const char* name;
};

constexpr FunctionName kFunctionNames[] = {
    {1, "read coil status"},          {2, "read input status"},
    {3, "read holding registers"},    {4, "read input registers"},
    {5, "write single coil"},         {6, "write single holding register"},
    {15, "write multiple coils"},     {16, "write multiple holding registers"},
};

// Whether the text, with its letters a to z in upper case, is the name (plain ASCII).
bool equalsUpperCase(std::string_view text, std::string_view name)
{
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - ('a' - 'A')) : text[i];
        if (c != name[i])
            return false;
    }
    return true;
}

const ModbusType* findType(std::string_view type)
{
    for (const ModbusType& t : kModbusTypes) {
        if (equalsUpperCase(type, t.name))
            return &t;
    }
    return nullptr;
}

} // namespace

int functionCode(bool writeList, std::string_view type, std::int64_t points)
{
    const ModbusType* t = findType(type);
    if (!t)
        return 0;
    if (!writeList)
        return t->read;
    return points == 1 ? t->writeSingle : t->writeMultiple;
}

bool isBitFunction(int function)
{
    return function == 1 || function == 2 || function == 5 || function == 15;
}

std::uint32_t dataByteCount(int function, std::int64_t points)
{
    const std::int64_t bytes = isBitFunction(function) ? (points + 7) / 8 : 2 * points;
    return std::uint32_t(bytes) & 0xFF;
}

QString functionName(std::uint32_t function)
{
    for (const FunctionName& f : kFunctionNames) {
        if (f.code == function)
            return QString::fromLatin1(f.name);
    }
    return {};
}

int olderTypeCode(bool writeList, std::string_view type)
{
    const ModbusType* t = findType(type);
    if (!t)
        return kOlderOtherType;
    return writeList ? t->olderWrite : t->read;
}

QString olderTypeName(std::uint32_t code)
{
    for (const ModbusType& t : kModbusTypes) {
        if (std::uint32_t(t.read) == code)
            return QString::fromLatin1(t.name.data(), qsizetype(t.name.size())).toLower();
    }
    return {};
}

} // namespace marvex::image
