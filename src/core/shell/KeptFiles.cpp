#include "core/shell/KeptFiles.h"

#include "core/lang/MessageTable.h"
#include "foundation/Files.h"

#include <QDir>

namespace marvex {

Result<QString> keepUnreadableFile(const QString& path, const MessageTable& messages)
{
    // Every file kept is one of the XML files: one too large to read is not kept, and so not
    // replaced either.
    const Result<QString> kept = copyAsBad(path, kXmlFileLimit);
    if (!kept)
        return fail(withReason(messages.msg(Msg::FileNotKept)
                                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(badCopyPath(path))),
                               kept.error()));
    return *kept;
}

QString keptFileNote(const QString& path, const QString& keptAs, const MessageTable& messages)
{
    return messages.msg(Msg::FileKept).arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(keptAs));
}

} // namespace marvex
