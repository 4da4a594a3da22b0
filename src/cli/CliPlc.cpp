// plc CONFIG FORMAT FILE [--input-base N] [--output-base N] [--force]
#include "cli/Cli.h"
#include "core/plc/PlcFiles.h"
#include "core/signals/SignalFile.h"
#include "core/tables/ConfigurationLists.h"
#include "foundation/Convert.h"

#include <QDir>

namespace marvex::cli {

namespace {

const QCommandLineOption inputBaseOption(QStringLiteral("input-base"),
                                         QStringLiteral("the byte of the PLC's input image where the input area "
                                                        "begins (default 0)"),
                                         QStringLiteral("N"));
const QCommandLineOption outputBaseOption(QStringLiteral("output-base"),
                                          QStringLiteral("the byte of the PLC's output image where the output area "
                                                         "begins (default 0)"),
                                          QStringLiteral("N"));
const QCommandLineOption forceOption(QStringLiteral("force"), QStringLiteral("replace FILE when it exists"));

// readArguments turns the words of the command line into format_ and bases_, and runOn works from
// those. CONFIG is argument 0, which makes FORMAT argument 1 and FILE argument 2.
class PlcCommand final : public ConfigurationCommand {
public:
    PlcCommand()
        : ConfigurationCommand("plc", "write the PLC variables of both PROFIBUS areas of CONFIG",
                               {{"FORMAT", "plcopen (PLCopen XML), st (IEC 61131-3 declarations) or tags (tag table: "
                                           ".xlsx, or .csv when FILE ends in .csv)"},
                                {"FILE", "the file to write"}},
                               {inputBaseOption, outputBaseOption, forceOption})
    {
    }

    // It reads the configuration; FILE lies wherever it is named.
    bool writesWorkspace() const override { return false; }

    // Everything is loaded and derived before FILE is touched, so a configuration that is refused
    // leaves an existing FILE as it was, even with --force.
    Exit runOn(Cli& cli) override
    {
        const std::optional<ConfigurationLists> lists = configurationLists(cli);
        if (!lists)
            return Exit::FileOrUsage;

        const Expected<SignalList, Error> signalList =
            loadSignals(cli.ctx.configuration.signalsPath(), cli.ctx.messages);
        if (!signalList)
            return refuse(cli, signalList.error());
        const Expected<PlcVariableList, Error> variables =
            plcVariables(cli.ctx.configuration.name, lists->read, lists->write, *signalList, lists->params, bases_,
                         plcTargetOf(format_), cli.ctx.messages);
        if (!variables)
            return refuse(cli, variables.error());
        // Asked before the check for an existing FILE, so a format that cannot be written is
        // reported as such, whatever lies at FILE.
        if (!plcFormatAvailable(format_))
            return refuse(cli, Error{ErrorKind::InputRefused, cli.ctx.msg(Msg::PlcXlsxUnavailable)});

        const QString file = argument(2);
        if (const std::optional<Exit> refused = refuseExistingFile(cli, file, parser().isSet(forceOption)))
            return *refused;
        // The reason of a failed write is joined to a message that names the file, and the whole
        // goes through refuse as FileUnwritable.
        if (const Result<> written = writePlcFile(file, format_, *variables, plcCreationTime(), cli.ctx.messages);
            !written)
            return refuse(cli, Error{ErrorKind::FileUnwritable,
                                     withReason(cli.ctx.msg(Msg::PlcNotWritten).arg(QDir::toNativeSeparators(file)),
                                                written.error())});
        // Having no variables is a notice, not a failure: FILE is already written by now and the
        // exit stays Done. The notice goes to cli.err, which leaves the path as the one line on
        // cli.out.
        if (variables->variables.empty())
            cli.err << cli.ctx.msg(Msg::PlcNoVariables) << Qt::endl;
        cli.out << QDir::toNativeSeparators(file) << Qt::endl;
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        // FILE takes part in the choice because FORMAT alone does not settle it: tags means .csv
        // when FILE ends in .csv, and .xlsx otherwise.
        const std::optional<PlcFormat> format = plcFormatOf(argument(1), argument(2));
        if (!format)
            return fail(QStringLiteral("FORMAT must be plcopen, st or tags, not \"%1\"").arg(argument(1)));
        format_ = *format;
        if (argument(2).isEmpty())
            return fail(QStringLiteral("FILE is empty"));
        // Pairs an option with the member it fills, so both bases go through the same checks. An
        // option that is not given leaves its member at the default.
        for (const auto& [option, base] :
             {std::pair{&inputBaseOption, &bases_.input}, std::pair{&outputBaseOption, &bases_.output}}) {
            if (!parser().isSet(*option))
                continue;
            // With --input-base 100, bases_.input becomes 100. Text that is no number is refused
            // with the option's own name, here input-base, in the message.
            const std::optional<std::int64_t> n = toInt64(parser().value(*option));
            if (!n)
                return fail(QStringLiteral("--%1 takes a number, not \"%2\"")
                                .arg(option->names().constFirst(), parser().value(*option)));
            *base = *n;
        }
        return {};
    }

private:
    // Replaced by readArguments once FORMAT is recognised.
    PlcFormat format_ = PlcFormat::PlcOpen;
    PlcBases bases_;
};

} // namespace

std::unique_ptr<Command> makePlcCommand()
{
    return std::make_unique<PlcCommand>();
}

} // namespace marvex::cli
