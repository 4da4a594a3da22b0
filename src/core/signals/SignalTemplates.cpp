#include "core/signals/SignalTemplates.h"

#include "core/lang/MessageTable.h"
#include "core/signals/SignalFile.h"
#include "foundation/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace marvex {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

Error refused(const QString& text)
{
    return Error{ErrorKind::InputRefused, text};
}

} // namespace

bool isTemplateName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.'))
        || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/<>:\"|?*").contains(c))
            return false;
    return true;
}

QString templatePath(const Workspace& workspace, const QString& name)
{
    return QDir(workspace.root()).filePath(QStringLiteral("TEMPLATES/%1.xml").arg(name));
}

SignalList signalsOfSlave(const SignalList& signalList, const Ipv4Address& slave, std::optional<int> port)
{
    SignalList found;
    for (const Signal& s : signalList)
        if (s.slave == slave && (!port || s.port == *port))
            found.push_back(s);
    return found;
}

Result<> saveTemplate(const Workspace& workspace, const QString& name, const SignalList& signalList,
                      const MessageTable& messages)
{
    if (!isTemplateName(name))
        return fail(messages.msg(Msg::TemplateNameNotValid).arg(name));
    const QString path = templatePath(workspace, name);
    QDir().mkpath(QFileInfo(path).path());
    if (const Result<> saved = saveSignals(path, signalList); !saved)
        return fail(withReason(messages.msg(Msg::TemplateNotWritten).arg(shown(path)), saved.error()));
    return {};
}

Expected<SignalList, Error> loadTemplate(const Workspace& workspace, const QString& name, const MessageTable& messages)
{
    if (!isTemplateName(name))
        return fail(refused(messages.msg(Msg::TemplateNameNotValid).arg(name)));
    const QString path = templatePath(workspace, name);
    if (!QFileInfo::exists(path))
        return fail(refused(messages.msg(Msg::TemplateMissing).arg(name, shown(path))));
    return loadSignals(path, messages);
}

Expected<SignalList, QStringList> withTemplateApplied(const SignalList& signalList, const SignalList& templateSignals,
                                                      const Ipv4Address& slave, int port, int unit,
                                                      const MessageTable& messages)
{
    QSet<QString> names;
    for (const Signal& s : signalList)
        names.insert(s.name.toCaseFolded());
    SignalList applied = signalList;
    QStringList taken;
    for (Signal s : templateSignals) {
        if (names.contains(s.name.toCaseFolded())) {
            taken << messages.msg(Msg::TemplateNameTaken).arg(s.name);
            continue;
        }
        s.slave = slave;
        s.port = port;
        s.unit = unit;
        applied.push_back(std::move(s));
    }
    if (!taken.isEmpty())
        return fail(taken);
    return applied;
}

} // namespace marvex
