// report CONFIG FILE [--run FILE] [--force]
#include "cli/Cli.h"
#include "core/report/CommissioningPdf.h"

#include <QDir>

namespace marvex::cli {

namespace {

const QCommandLineOption runOption(QStringLiteral("run"),
                                   QStringLiteral("add the run that simulate --json wrote into FILE"),
                                   QStringLiteral("FILE"));
// The unnamed namespace keeps this option apart from the one of the same name in the plc command.
const QCommandLineOption forceOption(QStringLiteral("force"), QStringLiteral("replace FILE when it exists"));

class ReportCommand final : public ConfigurationCommand {
public:
    ReportCommand()
        : ConfigurationCommand("report", "write the commissioning record of CONFIG as a PDF file",
                               {{"FILE", "the PDF file to write"}}, {runOption, forceOption})
    {
    }

    // It reads the configuration; FILE lies wherever it is named.
    bool writesWorkspace() const override { return false; }

    // The record is gathered completely before FILE is looked at, so a run file or configuration
    // that is refused leaves an existing FILE alone.
    Exit runOn(Cli& cli) override
    {
        // Without --run the parser gives an empty string here, which stands for a record without a
        // run.
        const Expected<CommissioningRecord, Error> record =
            gatherCommissioningRecord(cli.ctx.configuration, parser().value(runOption), cli.ctx.messages);
        if (!record)
            return refuse(cli, record.error());
        const QString file = argument(1);
        if (const std::optional<Exit> refused = refuseExistingFile(cli, file, parser().isSet(forceOption)))
            return *refused;
        // The notes of the lists go to cli.err and do not stop the report.
        for (const QString& note : record->lists.notes)
            cli.err << note << Qt::endl;
        // The value returned on success is not needed here; the error alone decides.
        if (const Expected<QByteArray, Error> written = writeCommissioningRecord(file, *record, cli.ctx.messages);
            !written)
            return refuse(cli, written.error());
        cli.out << QDir::toNativeSeparators(file) << Qt::endl;
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        if (argument(1).isEmpty())
            return fail(QStringLiteral("FILE is empty"));
        // An empty name would look to runOn just like a missing --run, and the record would
        // silently lack the run, so it is refused here.
        if (parser().isSet(runOption) && parser().value(runOption).isEmpty())
            return fail(QStringLiteral("--run names no file"));
        return {};
    }
};

} // namespace

std::unique_ptr<Command> makeReportCommand()
{
    return std::make_unique<ReportCommand>();
}

} // namespace marvex::cli
