// lang template [--from FILE]
#include "cli/Cli.h"
#include "core/lang/LanguageTemplate.h"

#include <cstdio>

namespace marvex::cli {

int cmdLang(Cli& cli, const QStringList& args)
{
    if (args.isEmpty() || args.first() != QLatin1String("template")
        || !(args.size() == 1 || (args.size() == 3 && args.at(1) == QLatin1String("--from")))) {
        cli.err << "usage: marvex-cli lang template [--from FILE]" << Qt::endl;
        return Unreadable;
    }
    MessageTable table;
    table.Load_Default_Messages();
    if (args.size() == 3) {
        if (const Result<> loaded = table.Load_Language_File(args.at(2)); !loaded) {
            cli.err << loaded.error() << Qt::endl;
            return Unreadable;
        }
    }
    cli.out.flush();
    const QByteArray bytes = languageTemplate(table);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return Ok;
}

} // namespace marvex::cli
