/*
 * Makes two network namespaces joined by a veth pair by running the ip and nft programs, and can
 * cut and restore the link between them. The constructor calls made(), which stops at the first
 * failing step and returns the reason as text; an empty text means success, here as in cut() and
 * lift(). The reason is kept in unavailable_, and whatever was half made is removed at once. The
 * destructor removes again, so remove() has to bear being called twice.
 */
#include "NetworkNamespaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifndef _WIN32
#include <csignal>
#include <unistd.h>
#endif

namespace marvex::test {

namespace {

// Every namespace of these tests is named PREFIX<pid of the test>-<side>.
const QString kPrefix = QStringLiteral("marvex-link-");
// The interface names can be the same for tests running side by side, because both ends exist
// inside namespaces whose names carry the pid.
const QString kSimulatorEnd = QStringLiteral("mvx-sim");
const QString kSlaveEnd = QStringLiteral("mvx-slave");
const QString kCutTable = QStringLiteral("marvex_cut");

// Given a list of directories, findExecutable searches these and not PATH; the result is empty
// when none of them has the program.
QString systemProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

struct Ran {
    bool ok = false;
    QString said; // stdout and stderr, or why the program did not run
};

Ran run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(5000))
        return {false, program + QStringLiteral(": ") + p.errorString()};
    p.write(input);
    // nft -f - reads its rules up to the end of input, so without this it would wait until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waits for the killed child so that p is not destroyed while its process still runs.
        p.waitForFinished(3000);
        return {false, program + QStringLiteral(" ") + arguments.join(' ') + QStringLiteral(": no end within 20 s")};
    }
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QString said = QString::fromLocal8Bit(p.readAll()).trimmed();
    // cut() and lift() return this text as their result, where empty means success, so a silent
    // failure needs words of its own.
    if (!ok && said.isEmpty())
        said = program + QStringLiteral(": exit code %1").arg(p.exitCode());
    return {ok, said};
}

QString ipCommand()
{
    static const QString ip = systemProgram(QStringLiteral("ip"));
    return ip;
}

// Ends every process inside the namespace (all of them started by the test), then removes it.
void removeNamespace(const QString& name)
{
    // The processes go first: one still inside would keep the namespace alive after its name is
    // deleted.
    for (const QString& pid : run(ipCommand(), {"netns", "pids", name}).said.split('\n', Qt::SkipEmptyParts)) {
#ifndef _WIN32
        // If ip printed a message instead of pids, toInt gives 0 for it, and kill with 0 would
        // signal the test's own process group.
        if (const int id = pid.trimmed().toInt(); id > 0)
            ::kill(id, SIGKILL);
#endif
    }
    run(ipCommand(), {"netns", "del", name});
}

// Removes the namespaces that a test of this kind, killed before it could, left behind.
void removeLeftovers()
{
    for (const QString& line : run(ipCommand(), {"netns", "list"}).said.split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(' ', 0, 0);
        if (!name.startsWith(kPrefix))
            continue;
        // marvex-link-4711-sim gives 4711; while /proc/4711 exists, the namespace counts as one in
        // use and stays.
        const QString pid = name.mid(kPrefix.size()).section('-', 0, 0);
        if (!QDir(QStringLiteral("/proc/") + pid).exists())
            removeNamespace(name);
    }
}

} // namespace

LinkedNamespaces::LinkedNamespaces()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    simulator_ = kPrefix + pid + QStringLiteral("-sim");
    slave_ = kPrefix + pid + QStringLiteral("-slave");
    unavailable_ = made();
    if (!unavailable_.isEmpty())
        remove();
}

LinkedNamespaces::~LinkedNamespaces()
{
    remove();
}

QString LinkedNamespaces::made()
{
#ifdef _WIN32
    return QStringLiteral("network namespaces are Linux's");
#else
    if (::geteuid() != 0)
        return QStringLiteral("making network namespaces needs root");
#endif
    if (ipCommand().isEmpty())
        return QStringLiteral("the ip command is not installed (Debian package iproute2)");
    if (systemProgram(QStringLiteral("nft")).isEmpty())
        return QStringLiteral("nft is not installed (scripts/setup installs the package nftables)");
    removeLeftovers();
    // Both namespaces must exist before the steps below, since the first step puts the far end of
    // the pair straight into slave_.
    for (const QString& name : {simulator_, slave_}) {
        if (const Ran r = run(ipCommand(), {"netns", "add", name}); !r.ok)
            return QStringLiteral("no network namespace can be made here: ") + r.said;
    }
    // The pair comes first because the later steps name its ends. A /30 holds just the two host
    // addresses .1 and .2, so each side reaches the other directly, without a route being added.
    const std::vector<QStringList> steps = {
        {"-n", simulator_, "link", "add", kSimulatorEnd, "type", "veth", "peer", "name", kSlaveEnd, "netns", slave_},
        {"-n", simulator_, "addr", "add", QString::fromLatin1(kSimulatorAddress) + "/30", "dev", kSimulatorEnd},
        {"-n", slave_, "addr", "add", QString::fromLatin1(kSlaveAddress) + "/30", "dev", kSlaveEnd},
        {"-n", simulator_, "link", "set", "lo", "up"},
        {"-n", slave_, "link", "set", "lo", "up"},
        {"-n", simulator_, "link", "set", kSimulatorEnd, "up"},
        {"-n", slave_, "link", "set", kSlaveEnd, "up"},
    };
    for (const QStringList& step : steps) {
        if (const Ran r = run(ipCommand(), step); !r.ok)
            return QStringLiteral("the link cannot be made (ip %1): %2").arg(step.join(' '), r.said);
    }
    // nftables in a namespace of its own needs the kernel's nf_tables.
    if (const QString said = cut(); !said.isEmpty())
        return QStringLiteral("nftables cannot be used in a network namespace here: ") + said;
    // Ends the trial cut, so that a successful setup hands over an open link.
    if (const QString said = lift(); !said.isEmpty())
        return QStringLiteral("nftables cannot be used in a network namespace here: ") + said;
    return {};
}

void LinkedNamespaces::remove() const
{
    if (ipCommand().isEmpty())
        return;
    for (const QString& name : {simulator_, slave_}) {
        // The check lets this run after a setup that stopped anywhere, and a second time from the
        // destructor.
        if (QFileInfo::exists(QStringLiteral("/run/netns/") + name))
            removeNamespace(name);
    }
}

QStringList LinkedNamespaces::inSimulator(const QString& program, const QStringList& arguments) const
{
    return QStringList{ipCommand(), "netns", "exec", simulator_, program} + arguments;
}

QStringList LinkedNamespaces::inSlave(const QString& program, const QStringList& arguments) const
{
    return QStringList{ipCommand(), "netns", "exec", slave_, program} + arguments;
}

QString LinkedNamespaces::cut() const
{
    // The rules match the veth end by name, so loopback traffic inside the slave's namespace still
    // passes. Dropped packets bring no reset or error from the other side, so a peer sees silence.
    const QByteArray rules = QStringLiteral("table inet %1 {\n"
                                            "  chain in { type filter hook input priority 0; iifname \"%2\" drop; }\n"
                                            "  chain out { type filter hook output priority 0; oifname \"%2\" drop; }\n"
                                            "}\n")
                                 .arg(kCutTable, kSlaveEnd)
                                 .toUtf8();
    const Ran r = run(ipCommand(), {"netns", "exec", slave_, systemProgram(QStringLiteral("nft")), "-f", "-"}, rules);
    return r.ok ? QString() : r.said;
}

QString LinkedNamespaces::lift() const
{
    // Deleting the table takes both chains with it. nft fails when the table does not exist, so a
    // lift without a cut returns its message.
    const Ran r = run(ipCommand(), {"netns", "exec", slave_, systemProgram(QStringLiteral("nft")), "delete", "table",
                                    "inet", kCutTable});
    return r.ok ? QString() : r.said;
}

} // namespace marvex::test
