#pragma once
// The well-formedness check every XML file passes before its tree is built. It refuses exactly
// the documents that XML 1.0 (fifth edition) calls not well-formed, as a non-validating
// processor that reads no external entity: no external DTD subset, no external entity and
// nothing from the network is ever loaded. Entity expansion is bounded, so a document that
// expands an entity into gigabytes is refused instead of filling the memory.
#include "foundation/Result.h"

#include <QString>
#include <string_view>

namespace marvex {

// Checks the document's bytes. On failure the reason names the file (path, as given), the
// line and the column of the first fatal error: "PATH: REASON at line L, column C". libxml2
// prints nothing: whatever it reports during the check goes into that reason, the failed
// conversion of an input in an encoding it cannot read included.
Result<> checkWellFormed(std::string_view bytes, const QString& path);

} // namespace marvex
