/*
 * Keeps a list of names free of repeats by removing a name before putting it first, then trimming
 * the oldest from the end.
 */
#include "core/shell/RecentConfigurations.h"

#include "core/shell/Configurations.h"

namespace marvex {

void rememberRecent(QStringList& recent, const QString& name)
{
    forgetRecent(recent, name);
    recent.prepend(name);
    while (recent.size() > kMostRecentConfigurations)
        recent.removeLast();
}

bool forgetRecent(QStringList& recent, const QString& name)
{
    bool found = false;
    // Searches afresh after each removal, because the later indexes have shifted.
    for (int at = searchConfiguration(recent, name); at >= 0; at = searchConfiguration(recent, name)) {
        recent.removeAt(at);
        found = true;
    }
    return found;
}

} // namespace marvex
