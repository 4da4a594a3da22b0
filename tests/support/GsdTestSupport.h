#pragma once
// Helpers of the GSD tests: a ParGen.xml holding only what the GSD file reads, and the
// vendor lines that the fixtures carry.
#include "TestSupport.h"
#include "core/gsd/ProfibusGsd.h"

#include <optional>

namespace marvex::test {

// Writes ParGen.xml with Profi_NB_IN / Profi_NB_OUT as given (nullopt leaves the element out).
inline void writeParGen(const QString& path, std::optional<QByteArray> nbIn, std::optional<QByteArray> nbOut)
{
    QByteArray xml = "<GeneralParameter>\n  <Device_Type>1</Device_Type>\n";
    if (nbIn)
        xml += "  <Profi_NB_IN>" + *nbIn + "</Profi_NB_IN>\n";
    if (nbOut)
        xml += "  <Profi_NB_OUT>" + *nbOut + "</Profi_NB_OUT>\n";
    xml += "</GeneralParameter>\n<!--SW_VERSION = 2.008-->\n";
    writeFile(path, xml);
}

// The neutral vendor lines of the fixtures (the default build settings).
inline GsdVendor fixtureVendor()
{
    return {"Street and number", "Postal code and town", "Country",
            "+00 000 0000000",   "+00 000 0000001",      "info@korvane.example"};
}

} // namespace marvex::test
