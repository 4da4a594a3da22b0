// signals SUBCOMMAND CONFIG: the signals of a configuration (what the registers of its slaves
// mean). list [--json] shows each with its place in the PROFIBUS area and its state.
#include "cli/Cli.h"
#include "core/access/Configuration.h"
#include "core/signals/SignalPlace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>

namespace marvex::cli {

namespace {

const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("print one JSON object"));

// The columns of the table signals list prints, the keys of its JSON form.
constexpr std::array kColumns{"name", "description", "list",  "slave",  "port",  "unit", "table",    "address", "type",
                              "bit",  "order",       "scale", "offset", "units", "byte", "area_bit", "state",   "plc"};

QString cellOf(const QJsonValue& value)
{
    if (value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    return value.toVariant().toString();
}

class SignalsCommand final : public ConfigurationCommand {
public:
    SignalsCommand()
        : ConfigurationCommand("signals", "work with the signals of CONFIG: list shows where each lies",
                               {"SUBCOMMAND", "list"}, {}, {jsonOption})
    {
    }

    bool writesWorkspace() const override { return false; }

    Exit runOn(Cli& cli) override { return list(cli); }

protected:
    Result<> readArguments() override
    {
        if (argument(0) != QLatin1String("list"))
            return fail(QStringLiteral("unknown subcommand %1").arg(argument(0)));
        return {};
    }

private:
    // Each signal with its fields, its place and its state: a tab-separated table with a
    // heading row, or with --json the object of signalsJson. Needs lists that pass their
    // checks; the signals' own checks do not stop it (their states show).
    Exit list(Cli& cli) const
    {
        const ConfigurationRead read = readConfiguration(cli.ctx.configuration, cli.ctx.messages);
        if (!read.requestsPass) {
            bool unreadable = false;
            for (const ConfigurationFault& fault : read.faults) {
                cli.err << fault.text << '\n';
                unreadable = unreadable || fault.unreadable;
            }
            cli.err.flush();
            return unreadable ? Exit::FileOrUsage : Exit::Refused;
        }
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

} // namespace

std::unique_ptr<Command> makeSignalsCommand()
{
    return std::make_unique<SignalsCommand>();
}

} // namespace marvex::cli
