/*
 * Loads ParGen.xml first, since the default port it gives is needed to read sdo.xml, then fills
 * both lists in one load. A failure of either gives the reason and no lists, while rows past the
 * limit only leave notes.
 */
#include "core/tables/ConfigurationLists.h"

#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"

namespace marvex {

Result<ConfigurationLists> loadConfigurationLists(const ActiveConfiguration& configuration,
                                                  const MessageTable& messages)
{
    ConfigurationLists lists;
    const Result<AccessParameters> params = AccessParameters::read(configuration.parGenPath());
    if (!params)
        return fail(params.error());
    lists.params = *params;
    const Expected<RequestTablesLoad, Error> load =
        loadRequestTables(configuration.sdoPath(), lists.params.defaultPort, lists.read, lists.write, messages);
    if (!load)
        return fail(load.error().text);
    lists.notes = rowsPastLimitNotes(*load, messages);
    lists.truncated = !lists.notes.isEmpty();
    return lists;
}

} // namespace marvex
