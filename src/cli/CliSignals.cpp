// signals list CONFIG [--json]
// signals import CONFIG FILE [--map COLUMN=FIELD ...]
// signals export CONFIG FILE
// The signals command runs one of its actions, each a command of its own.
#include "cli/Cli.h"
#include "core/access/Configuration.h"
#include "core/signals/SignalCsv.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"
#include "foundation/Files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <array>

namespace marvex::cli {

namespace {

const QCommandLineOption mapOption(QStringLiteral("map"),
                                   QStringLiteral("read the file's column COLUMN as the field FIELD of Marvex's header "
                                                  "(Name, List, Slave, Unit, Table, Address, Type, Bit, Order, Scale, "
                                                  "Offset, Units, Description); an empty FIELD leaves the column out"),
                                   QStringLiteral("COLUMN=FIELD"));

const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("print one JSON object"));

// The columns of the table signals list prints, the keys of its JSON form.
constexpr std::array kColumns{"name", "description", "list",  "slave",  "port",  "unit", "table",    "address", "type",
                              "bit",  "order",       "scale", "offset", "units", "byte", "area_bit", "state",   "plc"};

// Turns a JSON value into the text of one table cell. Null gives an empty cell, and so does a key
// that is missing, whose undefined value becomes an invalid variant and then an empty string.
// Numbers and booleans take the text of their variant, such as "true".
QString cellOf(const QJsonValue& value)
{
    if (value.isNull())
        return {};
    // Strings are taken as they are, which covers most of the descriptive columns without going
    // through a variant.
    if (value.isString())
        return value.toString();
    return value.toVariant().toString();
}

class SignalsListCommand final : public ConfigurationCommand {
public:
    SignalsListCommand()
        : ConfigurationCommand("signals list", "show each signal of CONFIG with where it lies and its state", {},
                               {jsonOption})
    {
    }

    bool writesWorkspace() const override { return false; }

    // Each signal with its fields, its place and its state: a tab-separated table with a
    // heading row, or with --json the object of signalsJson. Needs lists that pass their
    // checks; the signals' own checks do not stop it (their states show).
    Exit runOn(Cli& cli) override
    {
        // The read is judged by requestsPass: it holds the lists and the signals when the lists
        // are sound, and is empty when a fault stopped them.
        const ConfigurationRead read = readConfiguration(cli.ctx.configuration, cli.ctx.messages);
        if (!read.requestsPass) {
            bool unreadable = false;
            // All faults are printed before the exit is chosen. One that could not be read is
            // enough for FileOrUsage; faults in content alone give Refused.
            for (const ConfigurationFault& fault : read.faults) {
                cli.err << fault.text << '\n';
                unreadable = unreadable || fault.unreadable;
            }
            cli.err.flush();
            return unreadable ? Exit::FileOrUsage : Exit::Refused;
        }
        // The table is made from the same JSON object that --json prints, so the two forms cannot
        // differ in their values.
        const QJsonObject json = signalsJson(read.requestsPass->signalList, *read.requestsPass);
        if (parser().isSet(jsonOption)) {
            cli.out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        } else {
            QStringList heading;
            for (const char* column : kColumns)
                heading << QLatin1String(column);
            cli.out << heading.join(QLatin1Char('\t')) << '\n';
            for (const auto& signal : json.value(QStringLiteral("signals")).toArray()) {
                QStringList cells;
                for (const char* column : kColumns)
                    cells << cellOf(signal.toObject().value(QLatin1String(column)));
                cli.out << cells.join(QLatin1Char('\t')) << '\n';
            }
        }
        cli.out.flush();
        return Exit::Done;
    }
};

// The action that changes the configuration, so it keeps the writesWorkspace of its base where
// list and export override it with false. The CSV file is read and checked as a whole before the
// signal list is saved.
class SignalsImportCommand final : public ConfigurationCommand {
public:
    SignalsImportCommand()
        : ConfigurationCommand("signals import", "replace the signal list of CONFIG with the signals of a CSV file",
                               {{"FILE", "the CSV file to read (comma or semicolon)"}}, {mapOption})
    {
        // Without this, more than one --map would not be accepted, and a file usually needs
        // several columns renamed.
        allowRepeats(mapOption);
    }

    Exit runOn(Cli& cli) override
    {
        // kTableFileLimit bounds how large a file is taken in.
        const Result<QByteArray> bytes = readWholeFile(file(), kTableFileLimit);
        if (!bytes) {
            cli.err << bytes.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        // All or nothing: with any problem there is no signal list to save, so the stored one
        // stays as it was. The problems are printed one to a line under a heading that names the
        // file.
        const Expected<SignalCsvImport, QStringList> imported = readSignalListCsv(*bytes, mapping_, cli.ctx.messages);
        if (!imported) {
            cli.err << cli.ctx.msg(Msg::CsvNotImported).arg(QDir::toNativeSeparators(file())) << Qt::endl;
            for (const QString& problem : imported.error())
                cli.err << problem << Qt::endl;
            return Exit::Refused;
        }
        const QString path = cli.ctx.configuration.signalsPath();
        // From here on the old signal list is replaced. A failure names the path of the signal
        // list, not the CSV file, since that is the file that could not be written.
        if (const Result<> saved = saveSignals(path, imported->signalList); !saved) {
            cli.err << withReason(cli.ctx.msg(Msg::CsvNotWritten).arg(QDir::toNativeSeparators(path)), saved.error())
                    << Qt::endl;
            return Exit::FileOrUsage;
        }
        // The message says how the addresses of the file were read, because the same number means
        // a different register as a register number than as a protocol address.
        const Msg form = imported->form == SignalAddressForm::RegisterNumber ? Msg::SignalAddressesRegisterNumbers
                                                                             : Msg::SignalAddressesProtocol;
        const QString shown = QDir::toNativeSeparators(file());
        const std::size_t count = imported->signalList.size();
        // One signal has a message of its own for the singular. The arg call with several values
        // fills them in one pass, so a "%1" within the file name is not taken for a place to fill.
        cli.out << (count == 1
                        ? cli.ctx.msg(Msg::SignalImportedOne).arg(shown, cli.ctx.msg(form))
                        : cli.ctx.msg(Msg::SignalsImported).arg(QString::number(count), shown, cli.ctx.msg(form)))
                << Qt::endl;
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        if (file().isEmpty())
            return fail(QStringLiteral("FILE is empty"));
        // The mapping is built anew, so reading the arguments again does not add to an earlier
        // one.
        mapping_.clear();
        for (const QString& value : parser().values(mapOption)) {
            // Splits at the first equals sign, so "A=B=C" maps column "A" to field "B=C". An index
            // of -1 means there is no sign and 0 that the column is empty; both are refused.
            // "Temp=" passes, as an empty field leaves the column out.
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            if (equals <= 0)
                return fail(QStringLiteral("--map takes COLUMN=FIELD, not \"%1\"").arg(value));
            mapping_.emplace_back(value.left(equals), value.mid(equals + 1));
        }
        return {};
    }

private:
    // CONFIG is argument 0, so the CSV file is argument 1.
    QString file() const { return argument(1); }
    SignalColumnMapping mapping_;
};

class SignalsExportCommand final : public ConfigurationCommand {
public:
    SignalsExportCommand()
        : ConfigurationCommand("signals export",
                               "write the signal list of CONFIG as a CSV file for spreadsheet programs",
                               {{"FILE", "the CSV file to write"}})
    {
    }

    // It reads the configuration; FILE lies wherever it is named.
    bool writesWorkspace() const override { return false; }

    // Loads the stored list and writes it out. A list that cannot be loaded is refused before the
    // CSV file is touched.
    Exit runOn(Cli& cli) override
    {
        const Expected<SignalList, Error> loaded = loadSignals(cli.ctx.configuration.signalsPath(), cli.ctx.messages);
        if (!loaded)
            return refuse(cli, loaded.error());
        if (const Result<> written = writeSignalListCsv(argument(1), *loaded, cli.ctx.messages); !written) {
            cli.err << written.error() << Qt::endl;
            return Exit::FileOrUsage;
        }
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        if (argument(1).isEmpty())
            return fail(QStringLiteral("FILE is empty"));
        return {};
    }
};

std::unique_ptr<Command> makeSignalsListCommand()
{
    return std::make_unique<SignalsListCommand>();
}

std::unique_ptr<Command> makeSignalsImportCommand()
{
    return std::make_unique<SignalsImportCommand>();
}

std::unique_ptr<Command> makeSignalsExportCommand()
{
    return std::make_unique<SignalsExportCommand>();
}

// The actions in the order the usage lists them.
constexpr CommandFactory kActions[] = {makeSignalsListCommand, makeSignalsImportCommand, makeSignalsExportCommand};

} // namespace

std::unique_ptr<Command> makeSignalsCommand()
{
    return std::make_unique<CommandWithActions>(
        "signals", "list, import or export the signals of a configuration (\"signals ACTION --help\")", kActions);
}

} // namespace marvex::cli
