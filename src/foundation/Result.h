#pragma once
// The one error convention of the core: an operation that can fail returns Result<T> (or
// Result<> when there is no value), holding the value or a readable text that says what went
// wrong, ready for an error box or stderr. Build a failure with fail(text):
//
//     Result<QByteArray> read(const QString& path);
//     ...
//     if (!bytes) return fail(bytes.error());
//
// Where callers must tell failures apart by what went wrong, the error is an Error: its kind
// (input refused, a file that cannot be read or written, a usage error) and its text; marvex-cli
// derives its exit code from the kind (exitFor), a window may word a kind its own way. Where the
// error is a choice among a few known refusals, it is that choice (a refused configuration
// name is the message entry, Msg, that tells it). A missing file that the program has
// defaults for (ParGen.xml, sdo.xml, Marvex.xml) is no failure. Data that is a finding rather
// than a failure (the failing checks of a list) is part of the value. Exceptions are used only
// inside a module, never across its boundary.
#include "platform/Expected.h"

#include <QString>

namespace marvex {

template <typename T = void>
using Result = Expected<T, QString>;

enum class ErrorKind {
    InputRefused,   // a value, name or file content the rules do not take
    FileUnreadable, // a file that cannot be read, or is not well-formed
    FileUnwritable, // a file or folder that cannot be written
    Usage,          // a command used the wrong way (marvex-cli)
};

struct Error {
    ErrorKind kind = ErrorKind::InputRefused;
    QString text; // ready for an error box or stderr
};

} // namespace marvex
