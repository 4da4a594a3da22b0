// bank.bin: the decode of a device image of either layout, as `marvex-cli dump` prints it.
// The decode takes the file's bytes; the input is those bytes.
#include "FuzzSupport.h"

#include "core/image/DeviceImageDump.h"

using namespace marvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<DeviceImage::Layout> layout = detectImageLayout(bytes);
    const Result<ImageDescription> description = describeDeviceImage(bytes, fuzz::builtinMessages());
    if (bool(description) != layout.has_value())
        fuzz::fault("the decode and the layout detection disagree on whether this is a device image");
    return 0;
}
