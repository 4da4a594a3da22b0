// ParGen.xml: every reader of the communication parameters on one file, in a configuration
// without sdo.xml. What the Set Communication dialog shows for a readable file, saved and read
// again, must show the same; the image built from it must decode.
#include "FuzzSupport.h"

#include "core/access/RequestTableFile.h"
#include "core/gsd/ProfibusGsd.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenCheck.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"

using namespace marvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ActiveConfiguration configuration = fuzz::runConfiguration(QStringLiteral("pargen"));
    static const QString savedPath = fuzz::runPath(QStringLiteral("ParGen-saved.xml"));
    const QString path = configuration.parGenPath();
    fuzz::writeInput(path, data, size);

    if (const Result<ParGenFile> file = ParGenFile::load(path)) {
        const GeneralParameters shown = GeneralParameters::fromFile(*file);
        (void)Controllo_Dati(shown);
        (void)isCurrentHardware(*file);
        if (!shown.save(savedPath))
            fuzz::fault("the values read cannot be saved");
        const Result<ParGenFile> saved = ParGenFile::load(savedPath);
        if (!saved)
            fuzz::fault("the saved ParGen.xml cannot be read");
        if (!(GeneralParameters::fromFile(*saved) == shown))
            fuzz::fault("the saved ParGen.xml reads back other values");
    }
    (void)AccessParameters::read(path);
    if (const auto sizes = readGsdAreaSizes(path, fuzz::builtinMessages()))
        (void)gsdText(sizes->nbIn, sizes->nbOut);
    fuzz::buildAndDecodeImage(configuration);
    return 0;
}
