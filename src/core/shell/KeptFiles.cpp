#include "core/shell/KeptFiles.h"

#include "core/lang/MessageTable.h"
#include "foundation/Files.h"

#include <QDir>

namespace marvex {

Result<QString> keepUnreadableFile(const QString& path, const MessageTable& messages)
{
    // Every file kept is one of the XML files: one too large to read is not kept, and so not
    // replaced either.
    const Expected<QString, BadCopyFailure> kept = copyAsBad(path, kXmlFileLimit);
    if (kept)
        return *kept;
    const BadCopyFailure& failure = kept.error();
    const QString file = QDir::toNativeSeparators(path);
    if (failure.copyPath.isEmpty())
        return fail(messages.msg(Msg::FileNotKeptNamesTaken)
                        .arg(file, QDir::toNativeSeparators(badCopyPath(path, 0)),
                             QDir::toNativeSeparators(badCopyPath(path, kLastBadCopy))));
    return fail(withReason(messages.msg(Msg::FileNotKept).arg(file, QDir::toNativeSeparators(failure.copyPath)),
                           failure.reason));
}

QString keptFileNote(const QString& path, const QString& keptAs, const MessageTable& messages)
{
    return messages.msg(Msg::FileKept).arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(keptAs));
}

} // namespace marvex
