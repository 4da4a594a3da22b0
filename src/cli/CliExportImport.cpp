// export CONFIG (--read | --write) FILE
// import CONFIG (--read | --write) FILE
#include "cli/Cli.h"
#include "core/tables/ConfigurationLists.h"
#include "core/tables/RequestCsv.h"
#include "foundation/Files.h"

#include <QDir>

namespace marvex::cli {

namespace {

const QCommandLineOption readListOption(QStringLiteral("read"), QStringLiteral("the read list (PROFIBUS input area)"));
const QCommandLineOption writeListOption(QStringLiteral("write"),
                                         QStringLiteral("the write list (PROFIBUS output area)"));

// The part both commands share: the list chosen by --read or --write.
class ListFileCommand : public ConfigurationCommand {
protected:
    // Only FILE is declared here, while file() reads argument 1: the base class puts CONFIG in
    // front as argument 0.
    ListFileCommand(const char* name, const char* summary, const char* fileDescription)
        : ConfigurationCommand(name, summary, {{"FILE", fileDescription}}, {readListOption, writeListOption})
    {
    }

    Result<> readArguments() override
    {
        // Equality refuses two cases at once: both options set (true == true) and neither set
        // (false == false). Exactly one option gets through.
        if (parser().isSet(readListOption) == parser().isSet(writeListOption))
            return fail(QStringLiteral("name one list: --read or --write"));
        if (argument(1).isEmpty())
            return fail(QStringLiteral("FILE is empty"));
        return {};
    }

    // Write is inferred from --read being absent, which holds only because readArguments has made
    // sure that exactly one option is set.
    SdoList list() const { return parser().isSet(readListOption) ? SdoList::Read : SdoList::Write; }
    QString file() const { return argument(1); }
};

class ExportCommand final : public ListFileCommand {
public:
    ExportCommand()
        : ListFileCommand("export", "write a request list of CONFIG as a CSV file for spreadsheet programs",
                          "the CSV file to write")
    {
    }

    // It reads the configuration; FILE lies wherever it is named.
    bool writesWorkspace() const override { return false; }

    Exit runOn(Cli& cli) override
    {
        // An empty result ends the command without a message from here. FILE has not been touched
        // at that point.
        const std::optional<ConfigurationLists> both = configurationLists(cli);
        if (!both)
            return Exit::FileOrUsage;
        if (const Result<> written = writeRequestTableCsv(file(), both->table(list()), cli.ctx.messages); !written) {
            cli.err << written.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        return Exit::Done;
    }
};

class ImportCommand final : public ListFileCommand {
public:
    ImportCommand()
        : ListFileCommand("import", "replace a request list of CONFIG with the rows of a CSV file",
                          "the CSV file to read (comma or semicolon)")
    {
    }

    Exit runOn(Cli& cli) override
    {
        // The CSV file is read first, so an unreadable one ends the command before the lists are
        // loaded.
        const Result<QByteArray> bytes = readWholeFile(file(), kTableFileLimit);
        if (!bytes) {
            cli.err << bytes.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        // Not const, unlike in export: the chosen table is replaced in place further down.
        std::optional<ConfigurationLists> both = configurationLists(cli);
        if (!both)
            return Exit::FileOrUsage;
        // Built ahead because both refusals below open with this line. It names the file; the
        // second refusal then adds the problems found, one a line.
        const QString refused = cli.ctx.msg(Msg::CsvNotImported).arg(QDir::toNativeSeparators(file()));
        // Saving would drop the rows past the 512th of the other list.
        if (both->truncated) {
            cli.err << refused << Qt::endl;
            return Exit::Refused;
        }
        // The rows are parsed into a separate table, using the parameters of the loaded
        // configuration. On failure the error holds a list of problems and the loaded lists stay
        // unchanged, so sdo.xml is not written from a faulty CSV file.
        Expected<RequestTable, QStringList> imported =
            readRequestTableCsv(*bytes, list(), both->params, cli.ctx.messages);
        if (!imported) {
            cli.err << refused << Qt::endl;
            for (const QString& problem : imported.error())
                cli.err << problem << Qt::endl;
            return Exit::Refused;
        }
        // Only the list named by the option is replaced. The other keeps the rows it was loaded
        // with, because the save below writes both lists: importing with --read writes the new
        // read list and the old write list.
        both->table(list()) = std::move(*imported);
        if (const Result<> saved = saveRequestTables(cli.ctx.configuration.sdoPath(), both->read, both->write);
            !saved) {
            cli.err << withReason(cli.ctx.msg(Msg::AccessSdoNotWritten), saved.error()) << Qt::endl;
            return Exit::FileOrUsage;
        }
        return Exit::Done;
    }
};

} // namespace

std::unique_ptr<Command> makeExportCommand()
{
    return std::make_unique<ExportCommand>();
}

std::unique_ptr<Command> makeImportCommand()
{
    return std::make_unique<ImportCommand>();
}

} // namespace marvex::cli
