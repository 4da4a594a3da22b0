// lang template [--from FILE]
#include "cli/Cli.h"
#include "core/lang/LanguageTemplate.h"

#include <cstdio>

namespace marvex::cli {

namespace {

// Writes a complete language file on stdout. A message table is filled with the default texts, the
// file named by --from is laid over them, and the result is turned into bytes that go straight to
// stdout, past the text stream.
const QCommandLineOption fromOption(QStringLiteral("from"),
                                    QStringLiteral("start from the texts of FILE; what it leaves out is English"),
                                    QStringLiteral("FILE"));

class LangCommand final : public Command {
public:
    LangCommand()
        : Command("lang", "write a complete language file on stdout",
                  {{"template", "what to write: a language file with every entry, for translators"}}, {fromOption})
    {
    }

    // It only reads in the workspace.
    bool writesWorkspace() const override { return false; }

    Exit run(Cli& cli) override
    {
        MessageTable table;
        // The defaults must come first: entries that FILE leaves out then keep their default text.
        table.Load_Default_Messages();
        if (parser().isSet(fromOption)) {
            if (const Result<> loaded = table.Load_Language_File(parser().value(fromOption)); !loaded) {
                cli.err << loaded.error() << Qt::endl;
                return Exit::FileOrUsage;
            }
        }
        // fwrite() does not go through the buffer of cli.out, so text still waiting there would
        // otherwise come out after the template.
        cli.out.flush();
        const QByteArray bytes = languageTemplate(table);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        // The argument has one accepted value; any other word is a usage error.
        if (argument(0) != QLatin1String("template"))
            return fail(QStringLiteral("unknown action %1; the only one is template").arg(argument(0)));
        return {};
    }
};

} // namespace

std::unique_ptr<Command> makeLangCommand()
{
    return std::make_unique<LangCommand>();
}

} // namespace marvex::cli
