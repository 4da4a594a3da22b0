/*
 * Stores sets of signals as XML files in the workspace and copies them onto other slaves. On the
 * way in, signalsOfSlave picks the signals and saveTemplate writes them; on the way out,
 * loadTemplate reads them, templateTargetOf parses the target and withTemplateApplied merges the
 * two lists. The merge happens in memory only, so the caller has to store the list it returns.
 * templatePath does not check the name it is given; saveTemplate and loadTemplate call
 * isTemplateName before they use it.
 */
#include "core/signals/SignalTemplates.h"

#include "core/lang/MessageTable.h"
#include "core/signals/SignalFields.h"
#include "core/signals/SignalFile.h"
#include "foundation/Convert.h"
#include "foundation/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace marvex {

namespace {

// For messages only; the paths used to open files keep Qt's forward slashes.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString templatesFolder(const Workspace& workspace)
{
    return QDir(workspace.root()).filePath(QStringLiteral("TEMPLATES"));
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
    // Refusing both slashes makes the name a single entry of the folder, never a path into another
    // one. Dots inside a name are allowed, as in "pump.v2".
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/<>:\"|?*").contains(c))
            return false;
    return true;
}

QString templatePath(const Workspace& workspace, const QString& name)
{
    return QDir(templatesFolder(workspace)).filePath(name + QStringLiteral(".xml"));
}

QStringList templateNames(const Workspace& workspace)
{
    QStringList names;
    const QDir folder(templatesFolder(workspace));
    // The name filter of QDir disregards letter case, so the suffix is compared again to keep only
    // the lower-case form templatePath builds. completeBaseName drops just the last suffix:
    // "pump.v2.xml" gives "pump.v2", which templatePath turns back into the same file. A missing
    // folder gives an empty list.
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.xml")}, QDir::Files))
        if (file.suffix() == QLatin1String("xml") && isTemplateName(file.completeBaseName()))
            names << file.completeBaseName();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

Expected<TemplateTarget, QStringList> templateTargetOf(const QString& slave, const QString& unit,
                                                       const MessageTable& messages)
{
    TemplateTarget target;
    QStringList refusals;
    // Both texts are read before anything is returned, so two wrong texts give two refusals at
    // once.
    if (const std::optional<SlaveValue> read = slaveOf(trimControl(slave))) {
        target.slave = read->address;
        target.port = read->port;
    } else {
        refusals << messages.msg(Msg::SignalSlaveWrong).arg(trimControl(slave));
    }
    if (const std::optional<int> read = signalUnitOf(trimControl(unit)))
        target.unit = *read;
    else
        refusals << messages.msg(Msg::SignalUnitWrong).arg(trimControl(unit));
    if (!refusals.isEmpty())
        return fail(refusals);
    return target;
}

// The unit is not compared, so signals of several units behind one address come out together;
// withTemplateApplied later gives them all one unit.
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
    // The result is not tested here; a folder that cannot be made is left for the write below to
    // report.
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
    // Tested before the reading so that a missing template gets a message with its name and path.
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
    // Taken by value, because the slave, port and unit are overwritten and the template's own
    // signals must stay as they are.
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
    // All or nothing: the loop goes on after a taken name only to collect the others, and the
    // merged list is then dropped.
    if (!taken.isEmpty())
        return fail(taken);
    return applied;
}

} // namespace marvex
