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

RowExtent rowExtentOf(bool bits, std::int64_t position, std::int64_t points, std::int64_t startBit)
{
    RowExtent e;
    e.bits = bits;
    e.position = position;
    e.points = points;
    e.startBit = bits ? startBit : 0;
    e.lastByte = bits ? position + (points + e.startBit - 1) / 8 : position + 2 * points - 1;
    return e;
}

} // namespace marvex
