/*
 * Collects the parts of a commissioning record from one configuration and, if a run file is named,
 * checks and adds that run. Data flows one way: lists and signals feed the PLC variables, the
 * typed configuration supplies the byte counts for the GSD identity, and the built image supplies
 * both the hash and the requests a run is compared with. Each step that can fail ends the work at
 * once, so a caller gets a whole record or one error. The run is matched to the image by position,
 * which makes the order of its records part of the check.
 */
#include "core/report/CommissioningRecord.h"

#include "core/gsd/ProfibusGsd.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/signals/SignalFile.h"
#include "core/simulate/SimulationSetup.h"
#include "core/simulate/SlaveSubstitution.h"
#include "foundation/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace marvex {

namespace {

std::optional<double> numberOrNothing(const QJsonValue& v)
{
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// Whether the record of the run names the request of the image: its list and row, its slave as
// the configuration names it, and what it asks for.
bool sameRequest(const QJsonObject& record, const SimRequest& request)
{
    const QString list = request.list == SdoList::Read ? QStringLiteral("read") : QStringLiteral("write");
    // The default of -1 makes a missing or non-numeric field differ from a request whose numbers
    // are not negative; a default of 0 would let it pass for row or address 0.
    return record.value(QStringLiteral("list")).toString() == list
           && record.value(QStringLiteral("row")).toInt(-1) == request.row
           && record.value(QStringLiteral("slave")).toString()
                  == SlaveTarget{slaveAddressText(request.slaveIp), request.port}.text()
           && record.value(QStringLiteral("unit")).toInt(-1) == request.unitId
           && record.value(QStringLiteral("function")).toInt(-1) == request.function
           && record.value(QStringLiteral("address")).toInt(-1) == request.address
           && record.value(QStringLiteral("points")).toInt(-1) == request.points;
}

// The ident number as the GSD text states it.
QString gsdIdentNumber(const QByteArray& gsd)
{
    // MultilineOption lets ^ match at the start of each line; without it only the first line of
    // the text could match. "Ident_Number = 0x1234" gives "0x1234", as \S+ stops at white space, a
    // line end included.
    static const QRegularExpression line(QStringLiteral("^Ident_Number\\s*=\\s*(\\S+)"),
                                         QRegularExpression::MultilineOption);
    // Without a matching line the capture is an empty string, and no error is reported.
    return line.match(QString::fromLatin1(gsd)).captured(1);
}

} // namespace

// Checks the form of the file first, then the number of records, then each record against the
// request at the same index. In the result, requests[i] therefore belongs to setup.requests[i].
Expected<SimulationRun, Error> readSimulationRun(const QString& file, const SimSetup& setup,
                                                 const MessageTable& messages)
{
    const QString shown = QDir::toNativeSeparators(file);
    const Result<QByteArray> bytes = readWholeFile(file, kRunFileLimit);
    if (!bytes)
        return fail(Error{ErrorKind::FileUnreadable,
                          withReason(messages.msg(Msg::ReportRunUnreadable).arg(shown), bytes.error())});
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    const QJsonObject all = document.object();
    const QJsonValue records = all.value(QStringLiteral("records"));
    // A failed parse leaves a null document, whose object is empty, so the lookups above may run
    // before this check.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !records.isArray())
        return fail(Error{ErrorKind::InputRefused, messages.msg(Msg::ReportRunNotRun).arg(shown)});

    const QJsonArray list = records.toArray();
    const Error other{ErrorKind::InputRefused, messages.msg(Msg::ReportRunOtherConfiguration).arg(shown)};
    // Equal sizes are what keep setup.requests[i] within range in the loop below.
    if (std::size_t(list.size()) != setup.requests.size())
        return fail(other);
    SimulationRun run;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // An entry that is not an object becomes an empty one; its list text is then neither
        // "read" nor "write", so sameRequest refuses it.
        const QJsonObject record = list.at(i).toObject();
        const SimRequest& request = setup.requests[std::size_t(i)];
        if (!sameRequest(record, request))
            return fail(other);
        const QJsonObject timing = record.value(QStringLiteral("timing")).toObject();
        // The values are given by position and must follow the field order of RunRequest. Missing
        // counts become 0, while missing times stay empty.
        run.requests.push_back(RunRequest{
            request.list,
            request.row,
            record.value(QStringLiteral("slave")).toString(),
            record.value(QStringLiteral("answers")).toInt(),
            record.value(QStringLiteral("errors")).toInt(),
            record.value(QStringLiteral("last_error")).toString(),
            numberOrNothing(timing.value(QStringLiteral("rtt_ms_median"))),
            numberOrNothing(timing.value(QStringLiteral("period_ms_median"))),
        });
    }
    // Signals are taken as the run wrote them, without a check against the configuration. A
    // missing array gives no signals and is no failure.
    const QJsonArray signalValues = all.value(QStringLiteral("signals")).toArray();
    for (const auto& v : signalValues) {
        const QJsonObject s = v.toObject();
        run.signalValues.push_back(
            RunSignal{s.value(QStringLiteral("name")).toString(), s.value(QStringLiteral("text")).toString()});
    }
    run.started = QDateTime::fromString(all.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs);
    run.seconds = numberOrNothing(all.value(QStringLiteral("seconds")));
    return run;
}

// The order of the steps matters where one reads what an earlier one stored in the record: the GSD
// identity needs the configuration, the hash and the run need the image.
Expected<CommissioningRecord, Error> gatherCommissioningRecord(const ActiveConfiguration& configuration,
                                                               const QString& runFile, const MessageTable& messages)
{
    CommissioningRecord record;
    record.name = configuration.name;
    record.made = QDateTime::currentDateTime();

    Result<ConfigurationLists> lists = loadConfigurationLists(configuration, messages);
    // The error here is only a text, so it gets its kind at this point; the later steps return
    // errors that already carry one.
    if (!lists)
        return fail(Error{ErrorKind::FileUnreadable, lists.error()});
    record.lists = std::move(*lists);
    const Expected<SignalList, Error> signalList = loadSignals(configuration.signalsPath(), messages);
    if (!signalList)
        return fail(signalList.error());
    // The lists the record shows pass the checks of OK, as those of a PLC variable list do.
    Expected<PlcVariableList, Error> plc =
        plcVariables(configuration.name, record.lists.read, record.lists.write, *signalList, record.lists.params,
                     PlcBases{}, PlcTarget{}, messages);
    if (!plc)
        return fail(plc.error());
    record.plc = std::move(*plc);

    Expected<Configuration, Error> typed = loadConfiguration(configuration, messages);
    if (!typed)
        return fail(typed.error());
    record.configuration = std::move(*typed);
    Expected<DeviceImage, Error> image = BuildDeviceImage(configuration, messages);
    if (!image)
        return fail(image.error());
    record.image = std::move(*image);
    // Hashes the bytes held in the record, so it must come after the image has been moved there.
    record.imageSha256 =
        QString::fromLatin1(QCryptographicHash::hash(record.image.bytes, QCryptographicHash::Sha256).toHex());

    const CommunicationParameters& p = record.configuration.parameters;
    record.gsd = GsdIdentity{gsdFileName(configuration.name), gsdIdentNumber(gsdText(p.inputBytes, p.outputBytes)),
                             p.inputBytes, p.outputBytes};

    // The requests are read back from the image just built, so a run made with a different set of
    // requests is refused.
    if (!runFile.isEmpty()) {
        Expected<SimulationRun, Error> run = readSimulationRun(runFile, readSimSetup(record.image), messages);
        if (!run)
            return fail(run.error());
        record.run = std::move(*run);
    }
    return record;
}

} // namespace marvex
