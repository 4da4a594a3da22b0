/*
 * Writes the bytes of a device image to the configuration's bank path through writeFileAtomically,
 * whose result and error text go straight back to the caller.
 */
#include "image/USaveBincc.h"

#include "app/ActiveConfiguration.h"
#include "app/XmlDocument.h"

namespace marvex {

BuildResult BuildDeviceImage(const ActiveConfiguration&)
{
    BuildResult result;
    result.error = QStringLiteral("The device image builder is not available in this build.");
    return result;
}

bool WriteDeviceImage(const ActiveConfiguration& configuration, const DeviceImage& image, QString* error)
{
    return writeFileAtomically(configuration.bankPath(), image.bytes, error);
}

} // namespace marvex
