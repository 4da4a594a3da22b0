#pragma once
// signals.xml: the signal list of a configuration, beside sdo.xml. Root Signals, the version
// comment after it, then one element Signal per signal whose attributes are the fields of
// SignalFields.h with their texts (Bit only for a signal that has one). The file stands on
// its own: sdo.xml, ParGen.xml and the device image neither read nor change it.
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

namespace marvex {

class MessageTable;

// The signals of the file in file order. A missing file is no signals and no error. A file
// that cannot be read or is not well-formed fails with ErrorKind::FileUnreadable and the
// reason; a root other than Signals, an attribute that is no field, or a signal whose values
// are not valid fails with ErrorKind::InputRefused, naming the signal and the attribute.
Expected<SignalList, Error> loadSignals(const QString& path, const MessageTable& messages);

// The document of the list as saveSignals writes it.
QByteArray signalsXml(const SignalList& signalList);

// Writes the file in one step; on failure the old file stays and the error says why.
Result<> saveSignals(const QString& path, const SignalList& signalList);

} // namespace marvex
