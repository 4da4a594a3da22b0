/*
 * Gathers what is shown of one configuration: the newest time from a walk through its folder, the
 * hardware and request count from readConfiguration.
 */
#include "core/shell/ConfigurationSummary.h"

#include "core/access/Configuration.h"
#include "core/shell/ActiveConfiguration.h"
#include "foundation/Workspace.h"

#include <QDirIterator>
#include <QFileInfo>

namespace marvex {

ConfigurationSummary summarizeConfiguration(const Workspace& workspace, const QString& name,
                                            const MessageTable& messages)
{
    ConfigurationSummary summary;
    summary.name = name;
    const QString folder = workspace.configurationFolder(name);
    summary.lastChange = QFileInfo(folder).lastModified();
    // The folder's own time is not enough, as editing a file deeper inside leaves it unchanged.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        summary.lastChange = std::max(summary.lastChange, it.fileInfo().lastModified());
    }
    const ConfigurationRead read = readConfiguration(ActiveConfiguration{name, folder}, messages);
    // Faults are reported only when this pass is missing; 12 read and 5 write requests give 17.
    if (read.requestsPass) {
        summary.hardware = read.requestsPass->parameters.hardware;
        summary.requests = int(read.requestsPass->read.size() + read.requestsPass->write.size());
    } else if (!read.faults.empty()) {
        summary.fault = read.faults.front().text;
    }
    return summary;
}

} // namespace marvex
