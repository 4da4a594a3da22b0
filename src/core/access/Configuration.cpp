/*
 * Reads a configuration's files into typed values and collects the faults found on the way instead
 * of stopping at the first failed check. ParGen.xml comes first because the request lists are read
 * with values taken from it, and the signals come last because they are checked against the
 * finished lists. The fault list steers the result: it must be empty for the typed values to be
 * handed out, and its first entry is what loadConfiguration refuses with. Lists or signals that
 * fail to load end the reading early.
 */
#include "core/access/Configuration.h"

#include "core/lang/MessageTable.h"
#include "core/params/ParGenFile.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"

#include <QDir>

namespace marvex {

namespace {

QString inFile(const QString& path, const QString& text)
{
    // Both texts go into one arg() call, so a "%2" inside the path is not mistaken for a
    // placeholder.
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), text);
}

void addFault(ConfigurationRead& read, ConfigurationFault::File file, ErrorKind kind, bool unreadable,
              const QString& text, const QString& refusal)
{
    read.faults.push_back({file, kind, unreadable, text, refusal});
}

// The faults of one list as a whole, before those of its rows.
void checkList(const RequestTable& table, const RequestTablesLoad& load, const QString& sdoPath,
               const MessageTable& messages, ConfigurationRead& read)
{
    // The table holds at most MaxRows rows, so the excess shows only in the load's own count: for
    // 600 rows in the file the message names 600 and 512.
    const SdoList list = table.list();
    const QString element = QLatin1String(sdoListElement(list));
    if (load.truncated(list)) {
        const QString text = messages.msg(Msg::SdoListTooLong)
                                 .arg(element, QString::number(load.fileRows[std::size_t(list)]),
                                      QString::number(RequestTable::MaxRows));
        addFault(read, ConfigurationFault::File::Sdo, ErrorKind::InputRefused, false, text, inFile(sdoPath, text));
    }
}

} // namespace

ConfigurationRead readConfiguration(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    ConfigurationRead read;
    Configuration typed;
    using File = ConfigurationFault::File;

    const QString& parGenPath = configuration.parGenPath();
    const Result<ParGenFile> parGen = ParGenFile::load(parGenPath);
    if (!parGen) {
        addFault(read, File::ParGen, ErrorKind::FileUnreadable, true, parGen.error(), parGen.error());
    } else {
        const CommunicationParametersRead parameters = readCommunicationParameters(*parGen);
        typed.parameters = parameters.values;
        for (const ParGenFailure& failure : parameters.failures) {
            const QString text = parGenFailureText(failure, parGenPath, messages);
            addFault(read, File::ParGen, ErrorKind::InputRefused, false, text,
                     failure.element ? text : inFile(parGenPath, text));
        }
    }
    // Stands outside the branches so that an unreadable ParGen.xml still yields access values,
    // from the defaults; the loading of the lists needs their defaultPort.
    typed.access = AccessParameters::of(typed.parameters);

    const QString& sdoPath = configuration.sdoPath();
    // Fills the two tables of the result directly, so callers can show the rows even when the
    // configuration is refused.
    const Expected<RequestTablesLoad, Error> load =
        loadRequestTables(sdoPath, typed.access.defaultPort, read.readTable, read.writeTable, messages);
    if (!load) {
        addFault(read, File::Sdo, load.error().kind, true, load.error().text, load.error().text);
        return read;
    }
    // Read list before write list: this order fixes the order of the faults, and so which one the
    // build reports.
    for (const RequestTable* table : {&read.readTable, &read.writeTable}) {
        checkList(*table, *load, sdoPath, messages, read);
        RequestListRead list = readRequestList(*table, typed.access);
        for (const RowCheckFailure& failure : list.failures) {
            const QString text = failureText(table->list(), failure, messages);
            addFault(read, File::Sdo, ErrorKind::InputRefused, false, text, inFile(sdoPath, text));
        }
        (table->list() == SdoList::Read ? typed.read : typed.write) = std::move(list.requests);
    }

    const QString& signalsPath = configuration.signalsPath();
    Expected<SignalList, Error> signalList = loadSignals(signalsPath, messages);
    if (!signalList) {
        const Error& error = signalList.error();
        addFault(read, File::Signals, error.kind, error.kind == ErrorKind::FileUnreadable, error.text, error.text);
        return read;
    }
    // Must come before checkSignals, which is also given typed as a whole.
    typed.signalList = std::move(*signalList);
    // Where each signal lies is known only of lists that pass their checks.
    if (read.faults.empty()) {
        const SignalCheck signalCheck = checkSignals(typed.signalList, typed, messages);
        for (const QString& text : signalCheck.refusals)
            addFault(read, File::Signals, ErrorKind::InputRefused, false, text, inFile(signalsPath, text));
        read.warnings = signalCheck.warnings;
        // A copy, since typed may be moved from below. It is taken whether or not signals were
        // refused.
        read.requestsPass = typed;
    }
    // Tested again because the signal checks may have added faults: one refused signal leaves
    // requestsPass set and configuration empty.
    if (read.faults.empty())
        read.configuration = std::move(typed);
    return read;
}

Expected<Configuration, Error> loadConfiguration(const ActiveConfiguration& configuration, const MessageTable& messages)
{
    ConfigurationRead read = readConfiguration(configuration, messages);
    if (!read.faults.empty()) {
        const ConfigurationFault& first = read.faults.front();
        return fail(Error{first.kind, first.refusal});
    }
    // The value is present here: readConfiguration adds a fault before each early return, and
    // otherwise sets configuration when there are none.
    return std::move(*read.configuration);
}

} // namespace marvex
