#include "image/ImageLayout.h"

namespace marvex::image {

namespace {

// The Modbus types a request list knows: the read function code (also the type code of an
// older read entry), the two write function codes (one point, several points; 0 where the
// write list does not know the type) and the type code of an older write entry.
struct ModbusType {
    QLatin1StringView name;
    int read;
    int writeSingle;
    int writeMultiple;
    int olderWrite;
};

constexpr ModbusType kModbusTypes[] = {
    {QLatin1StringView("COIL STATUS"), 1, 5, 15, 1},
    {QLatin1StringView("INPUT STATUS"), 2, 0, 0, 3},
    {QLatin1StringView("HOLDING REGISTER"), 3, 6, 16, 3},
    {QLatin1StringView("INPUT REGISTER"), 4, 0, 0, 3},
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

// The type text in upper case, letters a to z only (the names compared are plain ASCII).
QString upperAscii(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return upper;
}

const ModbusType* findType(const QString& type)
{
    const QString upper = upperAscii(type);
    for (const ModbusType& t : kModbusTypes) {
        if (upper == t.name)
            return &t;
    }
    return nullptr;
}

} // namespace

int functionCode(bool writeList, const QString& type, std::int64_t points)
{
    const ModbusType* t = findType(type);
    if (!t)
        return 0;
    if (!writeList)
        return t->read;
    return points == 1 ? t->writeSingle : t->writeMultiple;
}

std::uint32_t dataByteCount(int function, std::int64_t points)
{
    const bool bits = function == 1 || function == 2 || function == 5 || function == 15;
    const std::int64_t bytes = bits ? (points + 7) / 8 : 2 * points;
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

int olderTypeCode(bool writeList, const QString& type)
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
            return QString(t.name).toLower();
    }
    return {};
}

} // namespace marvex::image
