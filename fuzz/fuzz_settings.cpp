// Marvex.xml: the program settings as the start-up reads them. Settings that were read, saved
// and read again must be the same.
#include "FuzzSupport.h"

#include "core/shell/ProgramSettings.h"

using namespace marvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = fuzz::runPath(QStringLiteral("Marvex.xml"));
    static const QString savedPath = fuzz::runPath(QStringLiteral("Marvex-saved.xml"));
    fuzz::writeInput(path, data, size);

    ProgramSettings settings;
    if (!settings.load(path))
        return 0;
    if (!settings.save(savedPath))
        fuzz::fault("the settings read cannot be saved");
    ProgramSettings saved;
    if (!saved.load(savedPath))
        fuzz::fault("the saved Marvex.xml cannot be read");
    if (!(saved == settings))
        fuzz::fault("the saved Marvex.xml reads back other settings");
    return 0;
}
