// plan CONFIG [--gap N] [--apply] [--json] [--keep LIST:ROW ...] [--hole HOLE ...] [--holes]
#include "cli/Cli.h"
#include "core/access/Configuration.h"
#include "core/access/RequestRules.h"
#include "core/plan/ModbusHoles.h"
#include "core/plan/RequestPlanner.h"
#include "foundation/Convert.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace marvex::cli {

namespace {

const QCommandLineOption gapOption(QStringLiteral("gap"),
                                   QStringLiteral("the most registers a request reads between two signals, to "
                                                  "carry both (bits: twice as many; default 8)"),
                                   QStringLiteral("N"));
const QCommandLineOption applyOption(QStringLiteral("apply"),
                                     QStringLiteral("write the planned lists into sdo.xml (refused unless the plan "
                                                    "carries every signal)"));
const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("print one JSON object"));
const QCommandLineOption keepOption(QStringLiteral("keep"),
                                    QStringLiteral("pin row ROW of list LIST (read or write) where it is; kept "
                                                   "with the configuration for the next plans"),
                                    QStringLiteral("LIST:ROW"));
const QCommandLineOption holeOption(QStringLiteral("hole"),
                                    QStringLiteral("addresses the slave refuses to read (exception 02), never read "
                                                   "by a request; kept with the configuration"),
                                    QStringLiteral("A.B.C.D[:PORT]/UNIT/TABLE/FIRST-LAST"));
const QCommandLineOption holesOption(QStringLiteral("holes"),
                                     QStringLiteral("list the kept holes, one a line, and plan nothing"));

// Gives one object for each row in use, keyed by the attribute names of sdo.xml, with the values
// as texts. Table rows count from 1, so the loop runs up to and including listLength(); an empty
// list gives an empty array.
QJsonArray rowsJson(const RequestTable& table)
{
    QJsonArray rows;
    const std::vector<SdoField>& attributes = listAttributes(table.list());
    for (int r = 1; r <= table.listLength(); ++r) {
        const QStringList texts = rowAttributeTexts(table.list(), table.row(r));
        QJsonObject row;
        // Names and texts are matched by position, so rowAttributeTexts must keep the order of
        // listAttributes. value() gives an empty string for an index past the end, where
        // operator[] would be out of range.
        for (std::size_t a = 0; a < attributes.size(); ++a)
            row.insert(QLatin1String(kSdoAttribute[attributes[a]]), texts.value(qsizetype(a)));
        rows.append(row);
    }
    return rows;
}

class PlanCommand final : public ConfigurationCommand {
public:
    PlanCommand()
        : ConfigurationCommand("plan",
                               "plan the request lists of CONFIG from its signals: the fewest requests "
                               "that carry every signal",
                               {}, {gapOption, applyOption, jsonOption, keepOption, holeOption, holesOption})
    {
        // These two options are read with values(), which collects each occurrence; --gap is read
        // with value() and yields a single one.
        allowRepeats(keepOption);
        allowRepeats(holeOption);
    }

    bool writesWorkspace() const override
    {
        // --keep and --hole write the files kept with the configuration even without --apply, so
        // they count as writing too. With none of the three, the command only reads.
        return parser().isSet(applyOption) || parser().isSet(keepOption) || parser().isSet(holeOption);
    }

    // Works in stages: parse the option words, load what was kept, store new holes, check the
    // configuration, store new pins, plan and report, and write the lists last and only with
    // --apply. A failure in one stage returns before the next, but what earlier stages stored
    // stays stored.
    Exit runOn(Cli& cli) override
    {
        const ActiveConfiguration& cfg = cli.ctx.configuration;
        const MessageTable& messages = cli.ctx.messages;
        // All --hole and --keep words are parsed before any file is loaded or saved. One malformed
        // word therefore ends the command with the usage text and leaves the kept files as they
        // were, even when other words were well formed.
        ModbusHoleList more;
        for (const QString& text : parser().values(holeOption)) {
            const Expected<ModbusHole, QString> hole = holeOf(text, messages);
            if (!hole) {
                cli.err << hole.error() << '\n' << usage();
                cli.err.flush();
                return Exit::FileOrUsage;
            }
            more.push_back(*hole);
        }
        std::vector<PinnedRow> newPins;
        for (const QString& text : parser().values(keepOption)) {
            const Expected<PinnedRow, QString> pinned = pinnedRowOf(text, messages);
            if (!pinned) {
                cli.err << pinned.error() << '\n' << usage();
                cli.err.flush();
                return Exit::FileOrUsage;
            }
            newPins.push_back(*pinned);
        }
        const Expected<ModbusHoleList, Error> kept = loadHoles(holesPath(cfg), messages);
        if (!kept)
            return refuse(cli, kept.error());
        // The pins are loaded before the holes are saved, so a pins file that cannot be loaded
        // stops the command while both files are still unchanged.
        const Expected<std::vector<PinnedRow>, Error> pins = loadPinnedRows(planPath(cfg), messages);
        if (!pins)
            return refuse(cli, pins.error());

        const ModbusHoleList holes = addHoles(*kept, more);
        // Saved only when --hole added something, and before the configuration is checked: a hole
        // stays recorded even if planning is refused further down.
        if (!more.empty())
            if (const Result<> saved = saveHoles(holesPath(cfg), holes); !saved)
                return refuse(cli, Error{ErrorKind::FileUnwritable, saved.error()});
        // The merged list is printed, so holes given in the same call are included. Returning
        // before readConfiguration lets the holes be listed even when the request lists have
        // faults.
        if (parser().isSet(holesOption)) {
            for (const ModbusHole& h : holes)
                cli.out << holeText(h) << '\n';
            cli.out.flush();
            return Exit::Done;
        }

        const ConfigurationRead read = readConfiguration(cfg, messages);
        // Without requestsPass there is nothing to plan from. The faults all go to stderr here,
        // which keeps stdout free for the plan or the JSON object. One unreadable file among them
        // decides the exit code, whatever the other faults are.
        if (!read.requestsPass) {
            bool unreadable = false;
            for (const ConfigurationFault& fault : read.faults) {
                cli.err << fault.text << '\n';
                unreadable = unreadable || fault.unreadable;
            }
            cli.err.flush();
            return unreadable ? Exit::FileOrUsage : Exit::Refused;
        }
        const Configuration& before = *read.requestsPass;
        std::vector<PinnedRow> pinned = *pins;
        for (const PinnedRow& p : newPins) {
            // A new pin must name a row that exists in its own list: with 4 read rows, row 5 of
            // the read list is refused. Nothing is saved until each new pin has passed.
            if (p.row > (p.list == SdoList::Read ? read.readTable : read.writeTable).listLength())
                return refuse(
                    cli, Error{ErrorKind::InputRefused,
                               messages.msg(Msg::PlanRowMissing)
                                   .arg(pinnedRowText(p), messages.msg(p.list == SdoList::Read ? Msg::ImageReadList
                                                                                               : Msg::ImageWriteList))
                                   .arg(p.row)});
            // A row that is already pinned, or named twice in one call, is added once.
            if (std::find(pinned.begin(), pinned.end(), p) == pinned.end())
                pinned.push_back(p);
        }
        // Sorting makes the saved file and the planner's input independent of the order in which
        // --keep options were typed.
        std::sort(pinned.begin(), pinned.end());
        // Stored with the present row numbers and without waiting for --apply, so the next plans
        // honour the pin. If the plan is applied, the file is written again below with the new row
        // numbers.
        if (!newPins.empty())
            if (const Result<> saved = savePinnedRows(planPath(cfg), pinned); !saved)
                return refuse(cli, Error{ErrorKind::FileUnwritable, saved.error()});

        PlanOptions options;
        options.gap = gap_;
        options.pinned = pinned;
        options.holes = holes;
        // The plan exists only in memory until --apply saves it. It is made from the tables as
        // read, together with the merged pins and holes, so options from this call take effect at
        // once.
        const RequestPlan plan = planRequests(before, read.readTable, read.writeTable, options, messages);
        // Both estimates come from the same function, one on the present configuration and one on
        // the planned one, which makes the before and after figures comparable.
        const ConfigurationEstimate estimateBefore = estimateUpdates(before);
        const ConfigurationEstimate estimateAfter = estimateUpdates(plan.after);

        // Signals left out go to stderr so that stdout still parses as one JSON object under
        // --json, where they appear again as not_carried.
        for (const UncarriedSignal& u : plan.uncarried)
            cli.err << messages.msg(Msg::PlanSignalNotCarried).arg(u.name, u.reason) << '\n';
        cli.err.flush();
        if (parser().isSet(jsonOption))
            printJson(cli, before, plan, estimateBefore, estimateAfter);
        else
            printText(cli, read, before, plan, estimateBefore, estimateAfter);

        // A plan that leaves signals out still counts as done when it is only shown; it becomes a
        // refusal only when it is to be applied.
        if (!parser().isSet(applyOption))
            return Exit::Done;
        const QString sdo = QDir::toNativeSeparators(cfg.sdoPath());
        // Tested after the report, so the user has already seen which signals are missing and why.
        // sdo.xml is not touched.
        if (!plan.carriesEverySignal())
            return refuse(cli, Error{ErrorKind::InputRefused, messages.msg(Msg::PlanNotApplied).arg(sdo)});
        // The lists are saved before the pins. If this fails, the pins file still holds the old
        // row numbers, which match the sdo.xml in place; the other order could leave pins pointing
        // at rows of a plan that was never written.
        if (const Result<> saved = saveRequestTables(cfg.sdoPath(), plan.read, plan.write); !saved)
            return refuse(cli, Error{ErrorKind::FileUnwritable, saved.error()});
        // The pinned rows are marked at their new rows.
        if (!pinned.empty())
            if (const Result<> saved = savePinnedRows(planPath(cfg), plan.pinned); !saved)
                return refuse(cli, Error{ErrorKind::FileUnwritable, saved.error()});
        // Left out with --json, because a line of text after the object would break the output for
        // a program that parses it.
        if (!parser().isSet(jsonOption))
            cli.out << messages.msg(Msg::PlanApplied).arg(sdo).arg(plan.read.listLength()).arg(plan.write.listLength())
                    << '\n';
        cli.out.flush();
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        // Without --gap the default held in gap_ stays in force.
        if (!parser().isSet(gapOption))
            return {};
        const std::optional<std::int64_t> n = toInt64(parser().value(gapOption));
        // The range is tested on the 64-bit value, before the cast to int below. 4294967296 is
        // thus refused and cannot shrink to 0 in the cast. 0 is accepted, while -1 and text that
        // is no number are refused. The upper limit in the message is typed by hand and has to
        // follow the constant.
        if (!n || *n < 0 || *n > kModbusAddressSpace)
            return fail(QStringLiteral("--gap takes a number of registers from 0 to 65536, not \"%1\"")
                            .arg(parser().value(gapOption)));
        gap_ = int(*n);
        return {};
    }

private:
    static void printText(Cli& cli, const ConfigurationRead& read, const Configuration& before, const RequestPlan& plan,
                          const ConfigurationEstimate& estimateBefore, const ConfigurationEstimate& estimateAfter)
    {
        for (const QString& line :
             planReport(read.readTable, read.writeTable, before, plan, estimateBefore, estimateAfter, cli.ctx.messages))
            cli.out << line << '\n';
        cli.out.flush();
    }

    static void printJson(Cli& cli, const Configuration& before, const RequestPlan& plan,
                          const ConfigurationEstimate& estimateBefore, const ConfigurationEstimate& estimateAfter)
    {
        // QJsonObject keeps its keys sorted, so the order of the insert calls does not show in the
        // output.
        QJsonObject json;
        // The counts add both lists: 3 read and 1 write request give 4. The cast is there because
        // QJsonValue has no constructor for unsigned sizes.
        json.insert(QStringLiteral("requests_before"), qint64(before.read.size() + before.write.size()));
        json.insert(QStringLiteral("requests_after"), qint64(plan.after.read.size() + plan.after.write.size()));
        json.insert(QStringLiteral("read"), rowsJson(plan.read));
        json.insert(QStringLiteral("write"), rowsJson(plan.write));
        QJsonArray slaves;
        // Each entry pairs the same slave before and after the plan, so its address, port and unit
        // are taken from the before side alone.
        for (const SlaveChange& l : slaveChanges(estimateBefore, estimateAfter))
            slaves.append(QJsonObject{{QStringLiteral("slave"), l.before.slave.text()},
                                      {QStringLiteral("port"), l.before.port},
                                      {QStringLiteral("unit"), l.before.unit},
                                      {QStringLiteral("requests_before"), l.before.requests},
                                      {QStringLiteral("requests_after"), l.after.requests},
                                      {QStringLiteral("bytes_before"), l.before.bytes},
                                      {QStringLiteral("bytes_after"), l.after.bytes},
                                      {QStringLiteral("cycle_ms_before"), l.before.cycleMs},
                                      {QStringLiteral("cycle_ms_after"), l.after.cycleMs}});
        json.insert(QStringLiteral("slaves"), slaves);
        QJsonArray signalEstimates;
        // One index serves the signal list and both estimates. This needs estimateUpdates to
        // return one entry for each signal in the order of signalList, and the planned
        // configuration to keep that order.
        for (std::size_t i = 0; i < before.signalList.size(); ++i) {
            // A signal without an update time gets a JSON null: the key stays present, and a
            // reader can tell "no time" from 0.
            auto ms = [](const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
            signalEstimates.append(
                QJsonObject{{QStringLiteral("name"), before.signalList[i].name},
                            {QStringLiteral("update_ms_before"), ms(estimateBefore.signalEstimates[i].updateMs)},
                            {QStringLiteral("update_ms_after"), ms(estimateAfter.signalEstimates[i].updateMs)}});
        }
        json.insert(QStringLiteral("signals"), signalEstimates);
        QJsonArray uncarried;
        for (const UncarriedSignal& u : plan.uncarried)
            uncarried.append(QJsonObject{{QStringLiteral("name"), u.name}, {QStringLiteral("reason"), u.reason}});
        json.insert(QStringLiteral("not_carried"), uncarried);
        cli.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        cli.out.flush();
    }

    // Set by readArguments and read by runOn. The help text of --gap states the default as a plain
    // 8, so a change of the constant has to be made there as well.
    int gap_ = kDefaultPlanGap;
};

} // namespace

std::unique_ptr<Command> makePlanCommand()
{
    return std::make_unique<PlanCommand>();
}

} // namespace marvex::cli
