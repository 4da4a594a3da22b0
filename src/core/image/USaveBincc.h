#pragma once
// The device image builder: compiles the active configuration's ParGen.xml and sdo.xml into
// the image that the gateway loads (bin/bank.bin), in the layout of its hardware generation.
// The byte layouts are in image/ImageLayout.h; the implementation lives in marvex_core
// (DeviceImageBuilder.cpp), so that marvex-cli builds the same bytes as the window.
#include "foundation/Result.h"
#include <QByteArray>
#include <QString>
#include <vector>

namespace marvex {

struct ActiveConfiguration;
struct Configuration;
class MessageTable;
enum class SdoList : int;

// Where a request of the image comes from: its list and its row there, numbered from 1.
// The image itself does not hold it; windows and reports name a request by it.
struct RequestOrigin {
    SdoList list;
    int row;
};

struct DeviceImage {
    enum class Layout { Current, Older };
    Layout layout = Layout::Older;
    QByteArray bytes;                   // exactly the bytes written to bank.bin
    int requestCount = 0;               // requests in the image: records in use (current layout) or entries (older)
    std::vector<RequestOrigin> origins; // one per request, in the order of the image
};

// The image of a configuration that passed its checks, in the layout of its hardware.
DeviceImage buildDeviceImage(const Configuration& configuration);

// Builds the image of the configuration in memory; nothing is written. Missing ParGen.xml and
// sdo.xml give the image of their defaults. The build refuses exactly what marvex-cli check
// refuses (loadConfiguration), with the first fault's text after its file's path; the kind is
// FileUnreadable when ParGen.xml or sdo.xml cannot be read or is not well-formed, else
// InputRefused.
Expected<DeviceImage, Error> BuildDeviceImage(const ActiveConfiguration& configuration, const MessageTable& messages);

// Writes the image to the configuration's bin/bank.bin atomically; on failure the old file
// stays as it was and the error says why.
Result<> WriteDeviceImage(const ActiveConfiguration& configuration, const DeviceImage& image,
                          const MessageTable& messages);

// Builds the image and writes it: what both programs do before they update the device, which
// they load only with an image just written (a stale bank.bin must never be sent). The error
// is the build's, or FileUnwritable when bank.bin could not be written (it stays as it was).
Expected<DeviceImage, Error> buildAndWriteDeviceImage(const ActiveConfiguration& configuration,
                                                      const MessageTable& messages);

} // namespace marvex
