// Placeholder until the signal file's own reader is in: a configuration without signals.xml
// has no signals; a file that is there is not read yet, and refused rather than passed over.
#include "core/signals/SignalFileRead.h"

#include <QDir>
#include <QFileInfo>

namespace marvex {

Expected<SignalList, Error> readSignalFile(const QString& path, const MessageTable& /*messages*/)
{
    if (!QFileInfo::exists(path))
        return SignalList{};
    return fail(Error{ErrorKind::FileUnreadable,
                      QStringLiteral("%1: this build does not read signal files").arg(QDir::toNativeSeparators(path))});
}

} // namespace marvex
