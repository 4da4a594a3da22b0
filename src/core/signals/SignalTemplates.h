#pragma once
// Device templates: the signals of one slave kept in the workspace (TEMPLATES/NAME.xml, in the
// form of signals.xml), to be given to another slave of the same kind. Applying one adds its
// signals to a configuration; it makes no requests, so the signals it adds may not be carried
// yet.
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace marvex {

class MessageTable;
class Workspace;

// A template's name names a file of its own in TEMPLATES: not empty, not starting with a dot,
// without control characters and without any of \ / < > : " | ? * (which no folder of either
// system takes), and not ending with a blank or a dot.
bool isTemplateName(const QString& name);

// TEMPLATES/NAME.xml in the workspace.
QString templatePath(const Workspace& workspace, const QString& name);

// The names of the workspace's templates (the .xml files of TEMPLATES whose name
// isTemplateName takes), in the order of the names without regard to letter case.
QStringList templateNames(const Workspace& workspace);

// The slave and unit a template is applied to, read from their texts as a signal's Slave and
// Unit fields are: "A.B.C.D" (port 502) or "A.B.C.D:PORT", and 0 to 255; else the refusal of
// each text that does not read.
struct TemplateTarget {
    Ipv4Address slave;
    int port = kDefaultTcpPort;
    int unit = 1;
};
Expected<TemplateTarget, QStringList> templateTargetOf(const QString& slave, const QString& unit,
                                                       const MessageTable& messages);

// The signals of the slave at that address, in list order: of that port only when one is given.
SignalList signalsOfSlave(const SignalList& signalList, const Ipv4Address& slave, std::optional<int> port);

// Writes the template (TEMPLATES made when missing), replacing one of the same name. Refused
// (InputRefused) for a name isTemplateName refuses or signals of no slave, FileUnwritable when it
// cannot be written.
Result<> saveTemplate(const Workspace& workspace, const QString& name, const SignalList& signalList,
                      const MessageTable& messages);

// The template's signals; InputRefused for a name isTemplateName refuses or a template that does
// not exist, the reading's error otherwise.
Expected<SignalList, Error> loadTemplate(const Workspace& workspace, const QString& name, const MessageTable& messages);

// The configuration's signals with the template's after them, moved to the slave and unit given.
// Refused, every name listed, when a template's signal is named like one the configuration has
// (letter case aside).
Expected<SignalList, QStringList> withTemplateApplied(const SignalList& signalList, const SignalList& templateSignals,
                                                      const Ipv4Address& slave, int port, int unit,
                                                      const MessageTable& messages);

} // namespace marvex
