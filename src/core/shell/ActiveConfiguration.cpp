#include "core/shell/ActiveConfiguration.h"

#include "foundation/Workspace.h"

namespace marvex {

void ActiveConfiguration::open(const Workspace& workspace, const QString& configurationName)
{
    name = configurationName;
    folder = workspace.configurationFolder(configurationName);
    Set_Files();
}

void ActiveConfiguration::close()
{
    folder.clear();
    Set_Files();
}

void ActiveConfiguration::Set_Files()
{
    parGenPath = folder + QStringLiteral("/ParGen.xml");
    sdoPath = folder + QStringLiteral("/sdo.xml");
}

QString ActiveConfiguration::bankPath() const
{
    return folder + QStringLiteral("/bin/bank.bin");
}

} // namespace marvex
