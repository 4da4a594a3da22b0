/*
 * Joins fixed file names onto the configuration's folder; once close() has emptied it, the same
 * calls give paths from the root such as "/sdo.xml", so isOpen() has to be asked first.
 */
#include "core/shell/ActiveConfiguration.h"

namespace marvex {

void ActiveConfiguration::close()
{
    folder.clear();
}

QString ActiveConfiguration::substitutionsPath() const
{
    return folder + QStringLiteral("/substitutions.txt");
}

QString ActiveConfiguration::parGenPath() const
{
    return folder + QStringLiteral("/ParGen.xml");
}

QString ActiveConfiguration::sdoPath() const
{
    return folder + QStringLiteral("/sdo.xml");
}

QString ActiveConfiguration::signalsPath() const
{
    return folder + QStringLiteral("/signals.xml");
}

QString ActiveConfiguration::bankPath() const
{
    return folder + QStringLiteral("/bin/bank.bin");
}

} // namespace marvex
