#include "core/shell/Configurations.h"
#include "core/shell/Startup.h"
#include "cli/Cli.h"
#include "foundation/ProductIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace marvex::cli {

namespace {

const char* const kUsage =
    "Usage: marvex-cli [--workspace DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  new NAME                  create the configuration NAME (PROJECTS/NAME and its bin folder)\n"
    "  list                      list the configurations, one a line\n"
    "  lang template [--from FILE]\n"
    "                            write a complete language file on stdout\n"
    "  check CONFIG              validate ParGen.xml and sdo.xml of CONFIG\n"
    "  build CONFIG              build CONFIG/bin/bank.bin\n"
    "  dump FILE                 decode a device image into readable text\n"
    "  gsd CONFIG OUT [--force]  write the PROFIBUS GSD file of CONFIG\n"
    "  update CONFIG (--port COMn | --ip A.B.C.D) [--actions FW,FR,PW,PR]\n"
    "                            build the image and start the updater\n"
    "\n"
    "Options:\n"
    "  --workspace DIR           use DIR in place of the executable's folder\n"
    "  --help                    show this text\n"
    "  --version                 show the version\n"
    "\n"
    "Exit codes: 0 success, 1 input refused, 2 file unreadable or usage error.\n";

} // namespace

bool openConfiguration(Cli& cli, const QString& name)
{
    if (!isPlainConfigurationName(name) || !QFileInfo(cli.ctx.workspace.configurationFolder(name)).isDir()) {
        cli.err << cli.ctx.msg(18) << ": " << name << Qt::endl;
        return false;
    }
    cli.ctx.configuration.open(cli.ctx.workspace, name);
    return true;
}

} // namespace marvex::cli

int main(int argc, char* argv[])
{
    using namespace marvex::cli;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QCoreApplication::arguments().mid(1);
    QString root = QCoreApplication::applicationDirPath();
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            out << kUsage;
            return Ok;
        }
        if (option == QLatin1String("--version")) {
            out << "marvex-cli " << marvex::ProductIdentity::kVersion << Qt::endl;
            return Ok;
        }
        if (option == QLatin1String("--workspace") && !args.isEmpty()) {
            root = args.takeFirst();
            continue;
        }
        if (option.startsWith(QLatin1String("--workspace="))) {
            root = option.mid(12);
            continue;
        }
        err << "marvex-cli: unknown option " << option << "\n" << kUsage;
        return Unreadable;
    }
    if (args.isEmpty()) {
        err << kUsage;
        return Unreadable;
    }

    marvex::AppContext context(root);
    // An unreadable Marvex.xml is reported and left as it is; the defaults are in use.
    const marvex::StartupReport started = marvex::startUp(context, marvex::UnreadableSettings::LeaveAlone);
    if (!started.settingsProblem.isEmpty())
        err << started.settingsProblem << Qt::endl;
    Cli cli{context, out, err};

    const QString command = args.takeFirst();
    struct Entry {
        const char* name;
        int (*run)(Cli&, const QStringList&);
    };
    static const Entry commands[] = {
        {"new", cmdNew},     {"list", cmdList}, {"lang", cmdLang}, {"check", cmdCheck},
        {"build", cmdBuild}, {"dump", cmdDump}, {"gsd", cmdGsd},   {"update", cmdUpdate},
    };
    for (const Entry& entry : commands) {
        if (command == QLatin1String(entry.name))
            return entry.run(cli, args);
    }
    err << "marvex-cli: unknown command " << command << "\n" << kUsage;
    return Unreadable;
}
