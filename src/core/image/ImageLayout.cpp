/*
 * Finds the wording the dump puts beside function and type codes, the latter by trying four
 * request types in turn.
 */
#include "core/image/ImageLayout.h"

#include "core/access/ModbusFunctions.h"

namespace marvex::image {

QString functionName(std::uint32_t function)
{
    // Larger numbers skip the lookup, so the cast to int cannot change the value.
    const ModbusFunction* f = function <= 255 ? modbusFunction(int(function)) : nullptr;
    return f ? QString::fromLatin1(f->dumpName) : QString();
}

QString olderTypeName(std::uint32_t code)
{
    for (RequestType type : {RequestType::CoilStatus, RequestType::InputStatus, RequestType::HoldingRegister,
                             RequestType::InputRegister}) {
        if (std::uint32_t(olderTypeCodeOf(SdoList::Read, type)) == code)
            return QString::fromLatin1(requestTypeText(type)).toLower();
    }
    return {};
}

} // namespace marvex::image
