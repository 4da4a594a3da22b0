// map CONFIG [--svg FILE]
#include "cli/Cli.h"
#include "core/tables/AreaMapText.h"
#include "core/tables/ConfigurationLists.h"
#include "foundation/Files.h"

#include <QDir>

namespace marvex::cli {

namespace {

// The third argument, the value name, is what makes the parser expect a value after --svg.
const QCommandLineOption svgOption(QStringLiteral("svg"), QStringLiteral("also draw the map as an SVG picture in FILE"),
                                   QStringLiteral("FILE"));

class MapCommand final : public ConfigurationCommand {
public:
    MapCommand()
        : ConfigurationCommand("map", "show the bytes and bits of the PROFIBUS areas that the rows of CONFIG take", {},
                               {svgOption})
    {
    }

    // It reads the configuration; the picture lies wherever it is named.
    bool writesWorkspace() const override { return false; }

    Exit runOn(Cli& cli) override
    {
        const std::optional<ConfigurationLists> lists = configurationLists(cli);
        if (!lists)
            return Exit::FileOrUsage;

        // Each map covers one list and is filled by rebuild from that list's rows and the shared
        // parameters. The text and the picture are both drawn from these two maps, so they show
        // the same state.
        AreaMap input(SdoList::Read);
        AreaMap output(SdoList::Write);
        input.rebuild(lists->read, lists->params);
        output.rebuild(lists->write, lists->params);
        cli.out << areaMapsText(input, output, cli.ctx.messages);
        cli.out.flush();

        // The text is already on stdout and flushed at this point. If the picture cannot be
        // written the map has still been shown, and only the exit code and a line on stderr tell
        // of the failure.
        if (parser().isSet(svgOption)) {
            const QString file = parser().value(svgOption);
            if (const Result<> written = writeFileAtomically(file, areaMapsSvg(input, output, cli.ctx.messages));
                !written) {
                cli.err << withReason(cli.ctx.msg(Msg::MapNotWritten).arg(QDir::toNativeSeparators(file)),
                                      written.error())
                        << Qt::endl;
                return Exit::FileOrUsage;
            }
        }
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        // isSet has to be tested first: value() also returns an empty string when the option is
        // absent, so without it a plain "map CONFIG" would be refused. What remains is an
        // explicitly empty value, as in --svg "".
        if (parser().isSet(svgOption) && parser().value(svgOption).isEmpty())
            return fail(QStringLiteral("--svg names no file"));
        return {};
    }
};

} // namespace

std::unique_ptr<Command> makeMapCommand()
{
    return std::make_unique<MapCommand>();
}

} // namespace marvex::cli
