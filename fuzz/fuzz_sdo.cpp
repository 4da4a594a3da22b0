// sdo.xml: the request lists as `marvex-cli check` and `build` read them, for both hardware
// generations (a ParGen.xml of each, written once), and the dump of every image that builds.
#include "FuzzSupport.h"

#include "core/access/SdoCheck.h"
#include "core/params/GeneralParameters.h"
#include "core/shell/ActiveConfiguration.h"

#include <array>

using namespace marvex;

namespace {

// The hardware with DIP switch (current layout) and the one with jumper (older layout).
std::array<ActiveConfiguration, 2> makeConfigurations()
{
    std::array<ActiveConfiguration, 2> configurations;
    for (int type : {1, 0}) {
        ActiveConfiguration& configuration = configurations[std::size_t(1 - type)];
        configuration = fuzz::runConfiguration(type == 1 ? QStringLiteral("current") : QStringLiteral("older"));
        GeneralParameters parameters;
        parameters.Device_Type = type == 1 ? Hardware::WithDipSwitch : Hardware::WithJumper;
        if (!parameters.save(configuration.parGenPath()))
            fuzz::fault("cannot write the ParGen.xml of the run");
    }
    return configurations;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array<ActiveConfiguration, 2> configurations = makeConfigurations();
    for (const ActiveConfiguration& configuration : configurations) {
        fuzz::writeInput(configuration.sdoPath(), data, size);
        (void)checkSdoFile(configuration, fuzz::builtinMessages());
        fuzz::buildAndDecodeImage(configuration);
    }
    return 0;
}
