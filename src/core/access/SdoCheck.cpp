/*
 * Narrows the faults found by reading the whole configuration to those of sdo.xml, keeping their
 * order as report lines.
 */
#include "core/access/SdoCheck.h"

#include "core/access/Configuration.h"

namespace marvex {

Result<SdoCheckReport> checkSdoFile(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    const ConfigurationRead read = readConfiguration(configuration, messages);
    SdoCheckReport report;
    for (const ConfigurationFault& fault : read.faults) {
        if (fault.file != ConfigurationFault::File::Sdo)
            continue;
        // Lines gathered so far are dropped: a partly read file gives only this reason.
        if (fault.unreadable)
            return fail(fault.text);
        report.lines << fault.text;
    }
    return report;
}

} // namespace marvex
