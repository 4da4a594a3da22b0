// template save CONFIG SLAVE NAME
// template apply CONFIG NAME SLAVE[:PORT] UNIT
// Device templates: the signals of one slave kept in the workspace, given to another slave.
#include "cli/Cli.h"
#include "core/access/Configuration.h"
#include "core/signals/SignalFields.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"
#include "core/signals/SignalTemplates.h"
#include "foundation/Convert.h"

#include <QDir>

namespace marvex::cli {

namespace {

class TemplateSaveCommand final : public ConfigurationCommand {
public:
    TemplateSaveCommand()
        : ConfigurationCommand("template save",
                               "keep the signals of one slave of CONFIG as a template of the workspace",
                               {{"SLAVE", "A.B.C.D, or A.B.C.D:PORT for that port only"},
                                {"NAME", "the template, TEMPLATES/NAME.xml in the workspace"}})
    {
    }

    Exit runOn(Cli& cli) override
    {
        const Expected<SignalList, Error> loaded = loadSignals(cli.ctx.configuration.signalsPath(), cli.ctx.messages);
        if (!loaded)
            return refuse(cli, loaded.error());
        const SignalList ofSlave =
            signalsOfSlave(*loaded, slave_.address, slave_.portGiven ? std::optional(slave_.port) : std::nullopt);
        if (ofSlave.empty())
            return refuse(cli, Error{ErrorKind::InputRefused, cli.ctx.msg(Msg::TemplateNoSignals).arg(argument(1))});
        if (const Result<> saved = saveTemplate(cli.ctx.workspace, name(), ofSlave, cli.ctx.messages); !saved) {
            const ErrorKind kind = isTemplateName(name()) ? ErrorKind::FileUnwritable : ErrorKind::InputRefused;
            return refuse(cli, Error{kind, saved.error()});
        }
        const QString path = QDir::toNativeSeparators(templatePath(cli.ctx.workspace, name()));
        cli.out
            << (ofSlave.size() == 1
                    ? cli.ctx.msg(Msg::TemplateSavedOne).arg(argument(1), name(), path)
                    : cli.ctx.msg(Msg::TemplateSaved).arg(QString::number(ofSlave.size()), argument(1), name(), path))
            << Qt::endl;
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        const std::optional<SlaveValue> slave = slaveOf(argument(1));
        if (!slave)
            return fail(QStringLiteral("SLAVE takes A.B.C.D or A.B.C.D:PORT, not \"%1\"").arg(argument(1)));
        slave_ = *slave;
        if (name().isEmpty())
            return fail(QStringLiteral("NAME is empty"));
        return {};
    }

private:
    QString name() const { return argument(2); }
    SlaveValue slave_;
};

class TemplateApplyCommand final : public ConfigurationCommand {
public:
    TemplateApplyCommand()
        : ConfigurationCommand("template apply",
                               "add the signals of a template to CONFIG for another slave (no requests are made)",
                               {{"NAME", "the template, TEMPLATES/NAME.xml in the workspace"},
                                {"SLAVE", "A.B.C.D or A.B.C.D:PORT (502 when not given)"},
                                {"UNIT", "the Modbus unit, 0 to 255"}})
    {
    }

    Exit runOn(Cli& cli) override
    {
        const Expected<SignalList, Error> templateSignals = loadTemplate(cli.ctx.workspace, name(), cli.ctx.messages);
        if (!templateSignals)
            return refuse(cli, templateSignals.error());
        const QString path = cli.ctx.configuration.signalsPath();
        const Expected<SignalList, Error> loaded = loadSignals(path, cli.ctx.messages);
        if (!loaded)
            return refuse(cli, loaded.error());
        const Expected<SignalList, QStringList> applied =
            withTemplateApplied(*loaded, *templateSignals, slave_.address, slave_.port, unit_, cli.ctx.messages);
        if (!applied) {
            for (const QString& problem : applied.error())
                cli.err << problem << '\n';
            cli.err.flush();
            return Exit::Refused;
        }
        if (const Result<> saved = saveSignals(path, *applied); !saved)
            return refuse(cli, Error{ErrorKind::FileUnwritable, saved.error()});
        const QString slave = argument(2);
        const QString unit = QString::number(unit_);
        cli.out << (templateSignals->size() == 1
                        ? cli.ctx.msg(Msg::TemplateAppliedOne).arg(name(), slave, unit)
                        : cli.ctx.msg(Msg::TemplateApplied)
                              .arg(QString::number(templateSignals->size()), name(), slave, unit))
                << Qt::endl;
        // No requests are made: the signals no request reads yet are named, as check names them.
        for (const QString& warning : readConfiguration(cli.ctx.configuration, cli.ctx.messages).warnings)
            cli.err << warning << '\n';
        cli.err.flush();
        return Exit::Done;
    }

protected:
    Result<> readArguments() override
    {
        if (name().isEmpty())
            return fail(QStringLiteral("NAME is empty"));
        const std::optional<SlaveValue> slave = slaveOf(argument(2));
        if (!slave)
            return fail(QStringLiteral("SLAVE takes A.B.C.D or A.B.C.D:PORT, not \"%1\"").arg(argument(2)));
        slave_ = *slave;
        const std::optional<int> unit = toInt(argument(3));
        if (!unit || *unit < 0 || *unit > 255)
            return fail(QStringLiteral("UNIT takes 0 to 255, not \"%1\"").arg(argument(3)));
        unit_ = *unit;
        return {};
    }

private:
    QString name() const { return argument(1); }
    SlaveValue slave_;
    int unit_ = 1;
};

std::unique_ptr<Command> makeTemplateSaveCommand()
{
    return std::make_unique<TemplateSaveCommand>();
}

std::unique_ptr<Command> makeTemplateApplyCommand()
{
    return std::make_unique<TemplateApplyCommand>();
}

constexpr CommandFactory kActions[] = {makeTemplateSaveCommand, makeTemplateApplyCommand};

} // namespace

std::unique_ptr<Command> makeTemplateCommand()
{
    return std::make_unique<CommandWithActions>(
        "template",
        "keep the signals of a slave as a template, or give a template to a slave (\"template ACTION --help\")",
        kActions);
}

} // namespace marvex::cli
