#include "core/params/CommunicationSave.h"

#include "core/lang/MessageTable.h"
#include "core/params/GeneralParameters.h"
#include "core/params/ParGenFile.h"
#include "core/shell/KeptFiles.h"

namespace marvex {

Expected<QString, CommunicationNotSaved> saveCommunication(const GeneralParameters& entries, const QString& path,
                                                           const MessageTable& messages)
{
    if (std::vector<ParGenFailure> failed = Controllo_Dati(entries); !failed.empty()) {
        const Msg first = failed.front().message;
        return fail(CommunicationNotSaved{std::move(failed), messages.msg(first)});
    }
    // A file that cannot be read is kept beside the new one, so nothing the user had is lost.
    QString kept;
    if (!ParGenFile::load(path)) {
        const Result<QString> keeping = keepUnreadableFile(path, messages);
        if (!keeping)
            return fail(CommunicationNotSaved{{}, keeping.error()});
        kept = *keeping;
    }
    if (const Result<> saved = entries.save(path); !saved)
        return fail(CommunicationNotSaved{{}, withReason(messages.msg(Msg::ParGenNotSaved), saved.error())});
    return kept;
}

} // namespace marvex
