#pragma once
// The one error convention of the core: an operation that can fail returns Result<T> (or
// Result<> when there is no value), holding the value or a readable text that says what went
// wrong, ready for an error box or stderr. Build a failure with fail(text):
//
//     Result<QByteArray> read(const QString& path);
//     ...
//     if (!bytes) return fail(bytes.error());
//
// Where callers must tell failures apart to act differently, the operation returns an
// Expected whose error carries that too: a refused configuration name is the message entry
// (Msg) that tells it, a failed build says whether a file could not be read. A missing file
// that the program has defaults for (ParGen.xml, sdo.xml, Marvex.xml) is no failure. Data that
// is a finding rather than a failure (the failing checks of a list, a load that stopped
// part-way) is part of the value. Exceptions are used only inside a module, never across its
// boundary.
#include "foundation/Expected.h"

#include <QString>

namespace marvex {

template <typename T = void>
using Result = Expected<T, QString>;

} // namespace marvex
