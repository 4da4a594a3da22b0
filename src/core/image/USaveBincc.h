#pragma once
// The device image builder: compiles the active configuration's ParGen.xml and sdo.xml into
// the image that the gateway loads (bin/bank.bin), in the layout of its hardware generation.
// The byte layouts are in image/ImageLayout.h; the implementation lives in marvex_core
// (DeviceImageBuilder.cpp), so that marvex-cli builds the same bytes as the window.
#include "foundation/Result.h"
#include <QByteArray>
#include <QString>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

struct DeviceImage {
    enum class Layout { Current, Older };
    Layout layout = Layout::Older;
    QByteArray bytes;      // exactly the bytes written to bank.bin
    int requestCount = 0;  // requests in the image: records in use (current layout) or entries (older)
};

struct BuildResult {
    bool ok = false;
    DeviceImage image;
    QString error; // names what is wrong (file, list, row, attribute) when not ok
    bool fileUnreadable = false; // not ok because ParGen.xml or sdo.xml could not be read or parsed
};

// Builds the image of the configuration in memory; nothing is written. The failure texts come
// from messages.
BuildResult BuildDeviceImage(const ActiveConfiguration& configuration, const MessageTable& messages);

// Writes the image to the configuration's bin/bank.bin atomically; on failure the old file
// stays as it was and error says why.
Result<> WriteDeviceImage(const ActiveConfiguration& configuration, const DeviceImage& image,
                          const MessageTable& messages);

} // namespace marvex
