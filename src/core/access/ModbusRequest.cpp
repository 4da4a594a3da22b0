#include "core/access/ModbusRequest.h"

namespace marvex {

const ModbusFunction& ModbusRequest::modbusFunction() const
{
    // A request is only made of a row whose type names a function.
    return *marvex::modbusFunction(function);
}

int ModbusRequest::dataBytes() const
{
    return int(dataBytesOf(function, points));
}

int ModbusRequest::lastByte() const
{
    return bits() ? position + (points + startBit - 1) / 8 : position + 2 * points - 1;
}

} // namespace marvex
