// update CONFIG (--port COMn | --ip A.B.C.D) [--actions FW,FR,PW,PR]: builds and writes the
// device image, pings the device (with --ip), starts the updater with the same command line
// as the update dialogs and waits for it as they do.
#include "cli/Cli.h"

#include "core/image/USaveBincc.h"
#include "platform/Clock.h"
#include "platform/EchoClient.h"
#include "platform/ProcessLauncher.h"
#include "core/update/CommandLines.h"
#include "core/update/DevicePing.h"

#include <QRegularExpression>

namespace marvex::cli {

namespace {

const QCommandLineOption portOption(QStringLiteral("port"),
                                    QStringLiteral("update over this serial port (the hardware with jumper)"),
                                    QStringLiteral("COMn"));
const QCommandLineOption ipOption(QStringLiteral("ip"),
                                  QStringLiteral("update over Ethernet at this address (the hardware with DIP switch)"),
                                  QStringLiteral("A.B.C.D"));
const QCommandLineOption actionsOption(QStringLiteral("actions"),
                                       QStringLiteral("what to do, in any order: FW write the firmware, FR read it "
                                                      "back, PW write the configuration, PR read it back (all four "
                                                      "by default)"),
                                       QStringLiteral("FW,FR,PW,PR"));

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

// Reads the option's value into target with parse (target stays as it is when the option is
// not given); false when the value does not parse.
template <typename T>
bool readValue(const QCommandLineParser& parser, const QCommandLineOption& option,
               std::optional<T> (*parse)(const QString&), T& target)
{
    if (!parser.isSet(option))
        return true;
    const std::optional<T> value = parse(parser.value(option));
    if (value)
        target = *value;
    return value.has_value();
}

class UpdateCommand final : public ConfigurationCommand {
public:
    UpdateCommand()
        : ConfigurationCommand("update", "build the image and start the updater (--port or --ip)", {},
                               {portOption, ipOption, actionsOption})
    {
    }

    // An address that is none is refused before the configuration is looked at.
    Exit run(Cli& cli) override
    {
        if (parser().isSet(ipOption) && !platform::parseDottedIPv4(address_.toStdString())) {
            cli.err << cli.ctx.msg(Msg::PingCheckAddress) << ": " << address_ << Qt::endl;
            return Exit::Refused;
        }
        return ConfigurationCommand::run(cli);
    }

    Exit runOn(Cli& cli) override
    {
        const ActiveConfiguration& configuration = cli.ctx.configuration;

        // The way of updating must fit the image just built: the current layout (the hardware
        // with DIP switch) is loaded over Ethernet, the older one over a serial port. A way
        // that does not fit writes nothing.
        const Expected<DeviceImage, Error> built = BuildDeviceImage(configuration, cli.ctx.messages);
        if (!built)
            return refuse(cli, built.error());
        const bool currentHardware = built->layout == DeviceImage::Layout::Current;
        if (currentHardware && address_.isEmpty()) {
            cli.err << "marvex-cli update: " << cli.ctx.msg(Msg::CliUpdateNeedsIp).arg(configurationName()) << Qt::endl;
            return Exit::Refused;
        }
        if (!currentHardware && port_.isEmpty()) {
            cli.err << "marvex-cli update: " << cli.ctx.msg(Msg::CliUpdateNeedsPort).arg(configurationName())
                    << Qt::endl;
            return Exit::Refused;
        }

        if (const Result<> written = WriteDeviceImage(configuration, *built, cli.ctx.messages); !written)
            return refuse(cli, Error{ErrorKind::FileUnwritable, written.error()});

        const UpdateFolders folders = updateFolders(cli.ctx.workspace, configuration);
        const UpdaterCommand command = currentHardware ? ethernetUpdateCommand(folders, address_, actions_)
                                                       : serialUpdateCommand(folders, port_, actions_);
        // A script must not take a missing updater for a finished update.
        if (const Result<> present = updaterPresent(command, cli.ctx.messages); !present) {
            cli.err << present.error() << Qt::endl;
            return Exit::FileOrUsage;
        }

        platform::SteadyClock clock;
        if (currentHardware) {
            platform::SystemEchoClient echo;
            const PingOutcome ping = pingDevice(echo, clock, address_);
            if (ping.result != PingResult::Found) {
                cli.err << cli.ctx.msg(pingMessage(ping.result));
                if (!ping.error.isEmpty())
                    cli.err << " (" << ping.error << ")";
                cli.err << "\n" << cli.ctx.msg(Msg::DeviceNotFoundInNetwork) << Qt::endl;
                return Exit::Refused;
            }
        }

        platform::SystemLauncher launcher(clock);
        startUpdater(launcher, command);
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        if (parser().isSet(portOption) == parser().isSet(ipOption))
            return fail(QStringLiteral("give either --port or --ip"));
        if (!readValue(parser(), portOption, parsePort, port_))
            return fail(QStringLiteral("the port must be COM1 to COM256, not %1").arg(parser().value(portOption)));
        address_ = parser().value(ipOption);
        if (!readValue(parser(), actionsOption, parseActions, actions_))
            return fail(QStringLiteral("the actions are FW, FR, PW and PR, separated by commas, not %1")
                            .arg(parser().value(actionsOption)));
        return {};
    }

private:
    QString port_;    // "COM3"
    QString address_; // as given
    UpdateActions actions_;
};

} // namespace

std::unique_ptr<Command> makeUpdateCommand()
{
    return std::make_unique<UpdateCommand>();
}

} // namespace marvex::cli
