#pragma once
// Taking the answer timeout the simulator proposes (SimTiming.h) over into the configuration:
// ParGen.xml read as Set Communication shows it, its answer timeout replaced, and the file
// saved the way Set Communication's OK saves it (saveCommunication), checks included.
#include "foundation/Result.h"

#include <QString>

namespace marvex {

struct ActiveConfiguration;
class MessageTable;

// The answer timeout of the configuration's ParGen.xml, as Set Communication shows it. A
// missing file is refused (writing one would choose the configuration's hardware), and so is
// one that cannot be read, with the reason.
Result<QString> configuredAnswerTimeout(const ActiveConfiguration& configuration, const MessageTable& messages);

// Sets the answer timeout to ms, every other value as Set Communication shows it. Refused as
// above, or when the checks of Set Communication refuse the file's other values or the file
// cannot be written: the reason follows "The answer timeout was not changed.".
Result<> useAnswerTimeout(const ActiveConfiguration& configuration, int ms, const MessageTable& messages);

} // namespace marvex
