// update CONFIG (--port COMn | --ip A.B.C.D) [--actions FW,FR,PW,PR]: builds and writes the
// device image, pings the device (with --ip), starts the updater with the same command line
// as the update dialogs and waits for it as they do.
#include "cli/Cli.h"

#include "core/image/USaveBincc.h"
#include "core/params/ParGenFile.h"
#include "platform/Clock.h"
#include "platform/EchoClient.h"
#include "platform/ProcessLauncher.h"
#include "core/update/CommandLines.h"
#include "core/update/DevicePing.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace marvex::cli {

namespace {

const char* const kUpdateUsage = "Usage: marvex-cli update CONFIG (--port COMn | --ip A.B.C.D) [--actions FW,FR,PW,PR]";

struct UpdateOptions {
    QString configuration;
    QString port;    // "COM3"
    QString address; // as given
    UpdateActions actions;
};

// The actions named in the list are on, the others off; nullopt for an unknown name.
std::optional<UpdateActions> parseActions(const QString& list)
{
    UpdateActions actions{false, false, false, false};
    for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toUpper();
        if (name == QLatin1String("FW"))
            actions.firmware = true;
        else if (name == QLatin1String("FR"))
            actions.readFirmware = true;
        else if (name == QLatin1String("PW"))
            actions.configuration = true;
        else if (name == QLatin1String("PR"))
            actions.readConfiguration = true;
        else
            return std::nullopt;
    }
    return actions;
}

// "COM" and a port number from 1 to 256, in any case; nullopt otherwise.
std::optional<QString> parsePort(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || m.captured(1).toInt() > 256)
        return std::nullopt;
    return QStringLiteral("COM") + m.captured(1);
}

// Reads the arguments; false (with the reason on stderr) for a usage error.
bool parseArguments(Cli& cli, QStringList args, UpdateOptions& options)
{
    bool haveActions = false;
    while (!args.isEmpty()) {
        QString arg = args.takeFirst();
        QString value;
        const bool isOption = arg.startsWith(QLatin1String("--"));
        if (isOption) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                value = arg.mid(eq + 1);
                arg = arg.left(eq);
            } else if (!args.isEmpty()) {
                value = args.takeFirst();
            } else {
                cli.err << "marvex-cli update: " << arg << " needs a value\n" << kUpdateUsage << Qt::endl;
                return false;
            }
        }
        if (!isOption && options.configuration.isEmpty()) {
            options.configuration = arg;
        } else if (arg == QLatin1String("--port") && options.port.isEmpty()) {
            const auto port = parsePort(value);
            if (!port) {
                cli.err << "marvex-cli update: the port must be COM1 to COM256, not " << value << Qt::endl;
                return false;
            }
            options.port = *port;
        } else if (arg == QLatin1String("--ip") && options.address.isEmpty()) {
            options.address = value;
        } else if (arg == QLatin1String("--actions") && !haveActions) {
            const auto actions = parseActions(value);
            if (!actions) {
                cli.err << "marvex-cli update: the actions are FW, FR, PW and PR, separated by commas, not " << value
                        << Qt::endl;
                return false;
            }
            options.actions = *actions;
            haveActions = true;
        } else {
            cli.err << "marvex-cli update: unexpected argument " << arg << "\n" << kUpdateUsage << Qt::endl;
            return false;
        }
    }
    if (options.configuration.isEmpty() || options.port.isEmpty() == options.address.isEmpty()) {
        cli.err << "marvex-cli update: name the configuration and either --port or --ip\n" << kUpdateUsage << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int cmdUpdate(Cli& cli, const QStringList& args)
{
    UpdateOptions options;
    if (!parseArguments(cli, args, options))
        return Unreadable;
    if (!options.address.isEmpty() && !platform::parseDottedIPv4(options.address.toStdString())) {
        cli.err << cli.ctx.msg(71) << ": " << options.address << Qt::endl;
        return Refused;
    }
    if (!openConfiguration(cli, options.configuration))
        return Refused;
    const ActiveConfiguration& configuration = cli.ctx.configuration;

    // The way of updating must fit the image: the current hardware (the builder's probe) is
    // updated over Ethernet, the older one over a serial port.
    const ParGenFile parGen = ParGenFile::load(configuration.parGenPath());
    if (parGen.state() == ParGenFile::State::Unreadable) {
        cli.err << parGen.error() << Qt::endl;
        return Unreadable;
    }
    const bool currentHardware = isCurrentHardware(parGen);
    if (currentHardware && options.address.isEmpty()) {
        cli.err << "marvex-cli update: " << options.configuration
                << " is for the hardware with DIP switch, which is updated over Ethernet: use --ip A.B.C.D" << Qt::endl;
        return Refused;
    }
    if (!currentHardware && options.port.isEmpty()) {
        cli.err << "marvex-cli update: " << options.configuration
                << " is for the hardware with jumper, which is updated over a serial port: use --port COMn" << Qt::endl;
        return Refused;
    }

    int exitCode = Ok;
    if (!buildAndWriteImage(cli, exitCode))
        return exitCode;

    const UpdateFolders folders = updateFolders(cli.ctx.workspace, configuration);
    const UpdaterCommand command = currentHardware ? ethernetUpdateCommand(folders, options.address, options.actions)
                                                   : serialUpdateCommand(folders, options.port, options.actions);
    // A script must not take a missing updater for a finished update.
    if (!QFileInfo(command.program).isFile()) {
        cli.err << "marvex-cli update: the updater program is missing: " << command.program << Qt::endl;
        return Unreadable;
    }

    platform::SteadyClock clock;
    if (currentHardware) {
        platform::SystemEchoClient echo;
        const PingOutcome ping = pingDevice(echo, clock, options.address);
        if (ping.result != PingResult::Found) {
            cli.err << cli.ctx.msg(pingMessage(ping.result));
            if (!ping.error.isEmpty())
                cli.err << " (" << ping.error << ")";
            cli.err << "\n" << cli.ctx.msg(72) << Qt::endl;
            return Refused;
        }
    }

    platform::SystemLauncher launcher(clock);
    startUpdater(launcher, command);
    return Ok;
}

} // namespace marvex::cli
