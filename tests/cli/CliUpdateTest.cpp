// marvex-cli update with fake updater scripts in a temporary workspace.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace marvex;
using namespace marvex::test;

namespace {

void makeExecutable(const QString& path, const QByteArray& body)
{
    writeFile(path, body);
    // The owner's execute right is added to the rights the file already has. Without it a POSIX
    // system would refuse to start the script.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// A fake updater: writes its arguments, one a line, to the file named after it + ".args".
void putFakeUpdater(const TempWorkspace& ws, const char* name)
{
    // "$0" is the path the script was started by, so the .args file lands beside it in the
    // workspace. The > replaces the file on each start, so only the latest run's arguments can be
    // read.
    makeExecutable(ws.path(QString::fromLatin1(name)),
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
}

// Returns the recorded arguments in order. Empty lines are skipped, so an argument that is an
// empty string would be missing from the list.
QStringList updaterArguments(const TempWorkspace& ws, const char* name)
{
    const QString path = ws.path(QString::fromLatin1(name) + QStringLiteral(".args"));
    // No file means the script did not run, which the refusal tests rely on.
    if (!QFileInfo::exists(path))
        return {};
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Tells whether this process may open an ICMP socket, which decides if a test that needs a ping
// can run here at all.
bool icmpSocketAvailable()
{
#ifdef _WIN32
    return false; // the test that asks is for POSIX only
#else
    // The datagram kind is tried first because a system may allow it to ordinary users; the raw
    // kind normally needs special rights. One of the two is enough.
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        // socket() reports failure as -1, and 0 is a valid descriptor.
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
#endif
}

struct CliUpdateFixture : ::testing::Test {
    // The configuration "line 1" with the inputs of fixtures/<kind>.
    void makeConfiguration(const char* kind)
    {
        // The name has a blank in it, so paths built from it also show that an argument is handed
        // to the updater in one piece. The folder is remembered for bank().
        folder = ws.makeConfiguration(QStringLiteral("line 1"));
        for (const char* file : {"ParGen.xml", "sdo.xml"})
            writeFile(
                folder + QLatin1Char('/') + QLatin1String(file),
                fixture(QStringLiteral("core/update/fixtures/%1/%2").arg(QLatin1String(kind), QLatin1String(file))));
    }
    CliResult update(const QStringList& args)
    {
        return runCli(ws.path(), QStringList{QStringLiteral("update")} + args);
    }
    // Valid only after makeConfiguration(), because folder is empty until then.
    QString bank() const { return folder + QStringLiteral("/bin/bank.bin"); }

    TempWorkspace ws;
    QString folder;
};

} // namespace

TEST_F(CliUpdateFixture, UsageErrorsExitWith2)
{
    makeConfiguration("older");
    // The updater is present on purpose: without it, the empty argument list at the end would
    // prove nothing about the refusals.
    putFakeUpdater(ws, "Ser_30418_Update.exe");
    // COM0 and COM257 lie just outside the accepted range of 1 to 256. The other rows leave out
    // the name, the way of updating or a value, give both ways at once, or use a word or option
    // the command does not know.
    const QStringList cases[] = {
        {},
        {"line 1"},
        {"line 1", "--port", "COM1", "--ip", "127.0.0.1"},
        {"line 1", "--port"},
        {"line 1", "--port", "COM0"},
        {"line 1", "--port", "COM257"},
        {"line 1", "--port", "LPT1"},
        {"line 1", "--port", "COM1", "--actions", "FW,XX"},
        {"line 1", "--port", "COM1", "--speed", "9600"},
        {"line 1", "other", "--port", "COM1"},
    };
    for (const QStringList& args : cases) {
        const CliResult r = update(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_TRUE(updaterArguments(ws, "Ser_30418_Update.exe").isEmpty());
    // A usage error must stop the command before the build, so no image may exist either.
    EXPECT_FALSE(QFileInfo::exists(bank()));
}

TEST_F(CliUpdateFixture, SerialUpdateStartsTheUpdaterWithTheChosenActions)
{
    MARVEX_SKIP_ON_WINDOWS(
        "the fake updaters are shell scripts (the Windows launcher is tested with a Windows program by windows_Launcher)");
    makeConfiguration("older");
    putFakeUpdater(ws, "Ser_30418_Update.exe");
    const QString master = ws.path(QStringLiteral("MASTER/sim30418.sim"));
    // The ending slash is part of the argument the serial updater gets, so it has to be in the
    // expected text.
    const QString bin = folder + QStringLiteral("/bin/");
    struct Case {
        QStringList options;
        QStringList tokens;
    };
    const Case cases[] = {
        {{"--port", "COM3"}, {"\\\\.\\COM3", "FW", "FR", "PW", "PR"}},
        {{"--port=com12", "--actions", "PR,FW"}, {"\\\\.\\COM12", "FW", "NO", "NO", "PR"}},
        {{"--actions=", "--port", "COM256"}, {"\\\\.\\COM256", "NO", "NO", "NO", "NO"}},
    };
    for (const Case& c : cases) {
        // Removed so that the check at the end of the loop proves a build in this case and not in
        // an earlier one.
        QFile::remove(bank());
        const CliResult r = update(QStringList{QStringLiteral("line 1")} + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList expected = c.tokens + QStringList{master, bin};
        // The .args file of the previous case is still there if the updater fails to start. As the
        // expected lists differ from case to case, such a leftover does not match.
        EXPECT_EQ(updaterArguments(ws, "Ser_30418_Update.exe"), expected);
        EXPECT_TRUE(QFileInfo::exists(bank()));
    }
}

TEST_F(CliUpdateFixture, AWayOfUpdatingThatDoesNotFitTheHardwareIsRefused)
{
    // Both updaters are in place, so an empty argument list for each means a refusal and not a
    // missing program.
    putFakeUpdater(ws, "Ser_30418_Update.exe");
    putFakeUpdater(ws, "TCP_30418_Update.exe");
    struct Case {
        const char* kind;
        QByteArray deviceType; // replaces the fixture's, when set
        QStringList options;
        // The option the refusal has to recommend, which is the one that was not given.
        const char* fits;
    };
    // In the rows with a changed Device_Type, " 1" and "+1" still count as 1, so --port is refused
    // as for the plain fixture. "1 " with its blank at the end does not: the same fixture is then
    // treated as the serial hardware and --ip is refused.
    const Case cases[] = {
        {"current", {}, {"--port", "COM1"}, "--ip"},
        {"older", {}, {"--ip", "127.0.0.1"}, "--port"},
        // Device_Type is read as an integer, as the image builder reads it.
        {"current", " 1", {"--port", "COM1"}, "--ip"},
        {"current", "+1", {"--port", "COM1"}, "--ip"},
        {"current", "1 ", {"--ip", "127.0.0.1"}, "--port"},
    };
    for (const Case& c : cases) {
        // Writes both inputs again, so a Device_Type changed by one case does not reach the next.
        makeConfiguration(c.kind);
        if (!c.deviceType.isEmpty()) {
            QByteArray xml = readFile(folder + QStringLiteral("/ParGen.xml"));
            xml.replace("<Device_Type>1<", "<Device_Type>" + c.deviceType + "<");
            writeFile(folder + QStringLiteral("/ParGen.xml"), xml);
        }
        const CliResult r = update(QStringList{QStringLiteral("line 1")} + c.options);
        EXPECT_EQ(r.exitCode, 1) << c.kind << c.deviceType.constData();
        EXPECT_TRUE(r.err.contains(c.fits)) << r.err.toStdString();
        // The hardware is checked before the build, so a refusal leaves no image.
        EXPECT_FALSE(QFileInfo::exists(bank()));
    }
    EXPECT_TRUE(updaterArguments(ws, "Ser_30418_Update.exe").isEmpty());
    EXPECT_TRUE(updaterArguments(ws, "TCP_30418_Update.exe").isEmpty());

    // In the workspace's language.
    ws.speak("German");
    const struct {
        const char* kind;
        QStringList options;
        const char* err;
    } german[] = {
        {"current",
         {"--port", "COM1"},
         "marvex-cli update: line 1 ist für die Hardware mit DIP-Schalter, die über Ethernet aktualisiert wird: "
         "verwenden Sie --ip A.B.C.D\n"},
        {"older",
         {"--ip", "127.0.0.1"},
         "marvex-cli update: line 1 ist für die Hardware mit Jumper, die über eine serielle Schnittstelle "
         "aktualisiert wird: verwenden Sie --port COMn\n"},
    };
    for (const auto& c : german) {
        makeConfiguration(c.kind);
        const CliResult r = update(QStringList{QStringLiteral("line 1")} + c.options);
        EXPECT_EQ(r.exitCode, 1) << c.kind;
        // Here the whole message is compared, where the English cases only look for the option's
        // name. Both sides are decoded from UTF-8 so that the umlauts match.
        EXPECT_EQ(QString::fromUtf8(r.err), QString::fromUtf8(c.err));
    }
}

TEST_F(CliUpdateFixture, RefusalsBeforeTheUpdaterStarts)
{
    putFakeUpdater(ws, "TCP_30418_Update.exe");

    // No such configuration.
    CliResult r = update({QStringLiteral("nowhere"), QStringLiteral("--port"), QStringLiteral("COM1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Error! Project not Valid"));

    // An address that is none: nothing is sent.
    makeConfiguration("current");
    // 300 is too large for a part of an IPv4 address. The option itself is well used, so the exit
    // code is 1 and not the 2 of a usage error.
    r = update({QStringLiteral("line 1"), QStringLiteral("--ip"), QStringLiteral("300.1.1.1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Error!!! Check the Ip Address"));

    // A build error.
    const QByteArray sdo = readFile(folder + QStringLiteral("/sdo.xml"));
    // Well-formed XML without its ProfiBUS_IN element: the file can be read but not built, which
    // gives 1. A file that is not well-formed would give 2.
    writeFile(folder + QStringLiteral("/sdo.xml"), "<Serial_to_ProfiBus><ProfiBUS_OUT/></Serial_to_ProfiBus>");
    r = update({QStringLiteral("line 1"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("ProfiBUS_IN")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bank()));
    // The good sdo.xml goes back, or the next step would stop at the build and not reach the
    // missing updater.
    writeFile(folder + QStringLiteral("/sdo.xml"), sdo);

    // A missing updater is no finished update.
    QFile::remove(ws.path(QStringLiteral("TCP_30418_Update.exe")));
    // The address is valid and the inputs are good again, so the missing program is the only thing
    // left to report. This test does not ask for an ICMP socket, so the answer must not depend on
    // a ping.
    r = update({QStringLiteral("line 1"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1")});
    EXPECT_EQ(r.exitCode, 2);
    // trimmed() takes off the line ending the program prints after the message.
    EXPECT_EQ(QString::fromUtf8(r.err).trimmed(),
              english()
                  .msg(Msg::UpdaterMissing)
                  .arg(QStringLiteral("TCP_30418_Update.exe"), QDir::toNativeSeparators(ws.path())));
    EXPECT_TRUE(updaterArguments(ws, "TCP_30418_Update.exe").isEmpty());
}

// A file that cannot be read or written exits 2 whichever way of updating is asked; before
// the one exit-code table an unwritable bank.bin gave 1, and so did a ParGen.xml that is not
// well-formed with --ip.
TEST_F(CliUpdateFixture, AFileThatCannotBeReadOrWrittenExitsTwo)
{
    putFakeUpdater(ws, "Ser_30418_Update.exe");
    putFakeUpdater(ws, "TCP_30418_Update.exe");
    struct Case {
        const char* label;
        const char* kind;
        bool parGenBroken; // ParGen.xml cut short
        bool binMissing;   // bank.bin cannot be written
        QStringList options;
        const char* stderrHas;
    };
    // Both faults are tried with both ways of updating, and the kind is chosen to fit the option.
    // Otherwise the refusal for the wrong hardware, exit code 1, would come into play.
    const Case cases[] = {
        {"ParGen.xml not well-formed, --ip", "current", true, false, {"--ip", "127.0.0.1"}, "ParGen.xml"},
        {"ParGen.xml not well-formed, --port", "older", true, false, {"--port", "COM1"}, "ParGen.xml"},
        {"bank.bin unwritable, --port", "older", false, true, {"--port", "COM1"}, "bank.bin"},
        {"bank.bin unwritable, --ip", "current", false, true, {"--ip", "127.0.0.1"}, "bank.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        makeConfiguration(c.kind);
        // The root element is not closed, although Device_Type itself reads well. A reader that
        // stopped once it had that value would take the file for a good one.
        if (c.parGenBroken)
            writeFile(folder + QStringLiteral("/ParGen.xml"), "<GeneralParameter><Device_Type>1</Device_Type>");
        // Without its folder bank.bin cannot be created. This works for a user with full rights
        // too, whom a read-only file would not stop.
        if (c.binMissing)
            QDir(folder + QStringLiteral("/bin")).removeRecursively();
        const CliResult r = update(QStringList{QStringLiteral("line 1")} + c.options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.stderrHas)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(bank()));
    }
    EXPECT_TRUE(updaterArguments(ws, "Ser_30418_Update.exe").isEmpty());
    EXPECT_TRUE(updaterArguments(ws, "TCP_30418_Update.exe").isEmpty());
}

TEST_F(CliUpdateFixture, EthernetUpdatePingsLoopbackThenStartsTheUpdater)
{
    MARVEX_SKIP_ON_WINDOWS(
        "the fake updaters are shell scripts (the Windows launcher is tested with a Windows program by windows_Launcher)");
    // The update pings the address before it starts the updater, so without an ICMP socket it
    // could not get that far.
    if (!icmpSocketAvailable())
        GTEST_SKIP() << "no ICMP socket can be opened here";
    makeConfiguration("current");
    putFakeUpdater(ws, "TCP_30418_Update.exe");
    const CliResult r = update({QStringLiteral("line 1"), QStringLiteral("--ip"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("--actions"), QStringLiteral("PW")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The Ethernet updater takes the plain address, then 2007, which does not come from the
    // command line, then the four action places with only PW set. Its last argument is the path of
    // bank.bin itself, where the serial updater gets the folder.
    EXPECT_EQ(updaterArguments(ws, "TCP_30418_Update.exe"),
              QStringList({"127.0.0.1", "2007", "NO", "NO", "PW", "NO", ws.path(QStringLiteral("MASTER/sim30418K.sim")),
                           folder + QStringLiteral("/bin/bank.bin")}));
    EXPECT_EQ(readFile(bank()).size(), 34816);
}

TEST_F(CliUpdateFixture, AWindowsUpdaterIsStartedThroughWineFromThePath)
{
    MARVEX_SKIP_ON_WINDOWS("how Linux starts a Windows updater");
    makeConfiguration("older");
    // The length is given because the data ends in a zero byte, which a QByteArray made from the
    // bare literal would drop. MZ is the mark at the start of Windows programs.
    writeFile(ws.path(QStringLiteral("Ser_30418_Update.exe")), QByteArray("MZ\x90\x00", 4));
    QTemporaryDir bin;
    // This script goes into a folder of its own and writes wine.args beside itself, so it cannot
    // be confused with anything in the workspace.
    makeExecutable(bin.filePath(QStringLiteral("wine")),
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/wine.args\"\n");
    const QByteArray path = qgetenv("PATH");
    // The folder is put in front of the old PATH, so this wine is found before an installed one.
    // The old entries stay because the script needs dirname.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const CliResult r = update({QStringLiteral("line 1"), QStringLiteral("--port"), QStringLiteral("COM33")});
    // Restored before the first check, so the changed PATH does not reach later tests in this
    // process.
    qputenv("PATH", path);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList args = QString::fromUtf8(readFile(bin.filePath(QStringLiteral("wine.args"))))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The updater's path comes first, followed by the arguments a direct start would give it.
    EXPECT_EQ(args.mid(0, 2), QStringList({ws.path(QStringLiteral("Ser_30418_Update.exe")), "\\\\.\\COM33"}));
    // The updater's path, the port, four action places, the master file and the bin folder make 8.
    EXPECT_EQ(args.size(), 8);
}
