#pragma once
// The one error convention of the core: an operation that can fail returns Result<T> (or
// Result<> when there is no value), holding the value or a readable text that says what went
// wrong, ready for an error box or stderr. Build a failure with fail(text):
//
//     Result<QByteArray> read(const QString& path);
//     ...
//     if (!bytes) return fail(bytes.error());
//
// Exceptions are used only inside a module, never across its boundary.
#include "foundation/Expected.h"

#include <QString>

namespace marvex {

template <typename T = void>
using Result = Expected<T, QString>;

} // namespace marvex
