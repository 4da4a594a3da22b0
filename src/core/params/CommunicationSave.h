#pragma once
// Saving the communication settings the way OK of Set Communication does, for the dialog and
// for every other part that changes ParGen.xml: the entries checked (Controllo_Dati), a file
// that cannot be read kept aside first (KeptFiles.h), then ParGen.xml written whole
// (GeneralParameters::save).
#include "core/params/ParGenCheck.h"
#include "platform/Expected.h"

#include <QString>
#include <vector>

namespace marvex {

struct GeneralParameters;
class MessageTable;

struct CommunicationNotSaved {
    std::vector<ParGenFailure> failed; // the failed checks, in the dialog's order; nothing was written
    QString text;                      // the first failed check's text, or why nothing was kept or written
};

// Returns the path the unreadable file was kept as, empty when it could be read.
Expected<QString, CommunicationNotSaved> saveCommunication(const GeneralParameters& entries, const QString& path,
                                                           const MessageTable& messages);

} // namespace marvex
