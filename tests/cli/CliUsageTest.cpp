// marvex-cli's generated usage: the overview, the usage of each command, and usage errors.
#include "TestSupport.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

struct CommandUsage {
    const char* name;
    const char* usageLine;    // the first line of its usage
    QStringList mentions;     // its arguments and options as the usage lists them
};

const CommandUsage kCommands[] = {
    {"new", "Usage: marvex-cli [--workspace DIR] new [options] NAME", {"NAME"}},
    {"list", "Usage: marvex-cli [--workspace DIR] list [options]", {}},
    {"lang", "Usage: marvex-cli [--workspace DIR] lang [options] template", {"template", "--from <FILE>"}},
    {"check", "Usage: marvex-cli [--workspace DIR] check [options] CONFIG", {"CONFIG"}},
    {"build", "Usage: marvex-cli [--workspace DIR] build [options] CONFIG", {"CONFIG"}},
    {"dump", "Usage: marvex-cli [--workspace DIR] dump [options] FILE", {"FILE"}},
    {"gsd", "Usage: marvex-cli [--workspace DIR] gsd [options] CONFIG OUT", {"CONFIG", "OUT", "--force"}},
    {"update",
     "Usage: marvex-cli [--workspace DIR] update [options] CONFIG",
     {"CONFIG", "--port <COMn>", "--ip <A.B.C.D>", "--actions <FW,FR,PW,PR>"}},
    {"help", "Usage: marvex-cli [--workspace DIR] help [options] [COMMAND]", {"COMMAND"}},
};

// Help and usage errors are answered before the workspace is started up: no file is made.
class CliUsage : public ::testing::Test {
protected:
    CliResult run(const QStringList& args) const { return runCli(dir.path(), args); }
    void expectWorkspaceUntouched() const
    {
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << QDir(dir.path()).entryList().join(' ').toStdString();
    }
    // What "COMMAND --help" prints.
    QByteArray usageOf(const QString& command)
    {
        if (!usages.contains(command))
            usages.insert(command, run({command, QStringLiteral("--help")}).out);
        return usages.value(command);
    }

    QTemporaryDir dir;
    QMap<QString, QByteArray> usages;
};

} // namespace

TEST_F(CliUsage, EachCommandPrintsItsUsageForHelpAndForDashDashHelp)
{
    for (const CommandUsage& c : kCommands) {
        SCOPED_TRACE(c.name);
        const CliResult asked = run({QStringLiteral("help"), QString::fromLatin1(c.name)});
        const CliResult option = run({QString::fromLatin1(c.name), QStringLiteral("--help")});
        EXPECT_EQ(asked.exitCode, 0);
        EXPECT_EQ(option.exitCode, 0);
        EXPECT_EQ(asked.out, option.out);
        EXPECT_TRUE(asked.err.isEmpty()) << asked.err.toStdString();
        EXPECT_TRUE(option.err.isEmpty()) << option.err.toStdString();

        const QStringList lines = QString::fromUtf8(asked.out).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), QLatin1String(c.usageLine));
        EXPECT_FALSE(lines.value(1).isEmpty()) << "no summary under the usage line";
        for (const QString& word : c.mentions + QStringList{QStringLiteral("-h, --help")})
            EXPECT_TRUE(asked.out.contains(word.toUtf8())) << "missing " << word.toStdString();
    }
    expectWorkspaceUntouched();
}

TEST_F(CliUsage, TheOverviewListsEveryCommandWithTheSummaryOfItsUsage)
{
    const CliResult option = run({QStringLiteral("--help")});
    const CliResult asked = run({QStringLiteral("help")});
    EXPECT_EQ(option.exitCode, 0);
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(option.out, asked.out);
    EXPECT_TRUE(option.out.startsWith("Usage: marvex-cli [options] COMMAND [ARGUMENTS]\n")) << option.out.toStdString();
    for (const char* global : {"--workspace <DIR>", "--version", "-h, --help"})
        EXPECT_TRUE(option.out.contains(global)) << global;

    const QStringList lines = QString::fromUtf8(option.out).split(QLatin1Char('\n'));
    const qsizetype heading = lines.indexOf(QStringLiteral("Commands:"));
    ASSERT_GE(heading, 0) << option.out.toStdString();
    qsizetype row = heading + 1;
    for (const CommandUsage& c : kCommands) {
        SCOPED_TRACE(c.name);
        // The commands in table order, each with the summary its own usage shows.
        const QString usage = QString::fromUtf8(usageOf(QString::fromLatin1(c.name)));
        const QString summary = usage.section(QLatin1Char('\n'), 1, 1);
        const QStringList words = lines.value(row++).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(words.value(0), QLatin1String(c.name));
        EXPECT_EQ(words.mid(1).join(QLatin1Char(' ')), summary);
    }
    EXPECT_TRUE(lines.value(row).isEmpty()) << "a command this test does not know: " << lines.value(row).toStdString();
    expectWorkspaceUntouched();
}

TEST_F(CliUsage, AUsageErrorPrintsTheReasonAndTheUsageOnStderrAndExitsTwo)
{
    struct Case {
        QStringList args;
        const char* reason;
    };
    const Case cases[] = {
        {{"new"}, "NAME is missing"},
        {{"new", "a", "b"}, "unexpected argument b"},
        {{"list", "extra"}, "unexpected argument extra"},
        {{"lang"}, "template is missing"},
        {{"lang", "translation"}, "unknown action translation"},
        {{"lang", "template", "--from"}, "Missing value after '--from'"},
        {{"check"}, "CONFIG is missing"},
        {{"check", "Conf", "--strict"}, "Unknown option 'strict'"},
        {{"build", "a", "b"}, "unexpected argument b"},
        {{"dump"}, "FILE is missing"},
        {{"dump", "-x", "bank.bin"}, "Unknown option 'x'"},
        {{"gsd", "Conf"}, "OUT is missing"},
        {{"gsd", "Conf", ""}, "OUT is empty"},
        {{"gsd", "Conf", "out", "--forse"}, "Unknown option 'forse'"},
        {{"update", "Conf"}, "give either --port or --ip"},
        {{"update", "Conf", "--port", "COM1", "--ip", "127.0.0.1"}, "give either --port or --ip"},
        {{"update", "Conf", "--port", "COM1", "--port", "COM2"}, "--port is given more than once"},
        {{"update", "Conf", "--port", "COM0"}, "the port must be COM1 to COM256, not COM0"},
        {{"update", "Conf", "--ip", "10.0.0.1", "--actions", "FW,XX"}, "the actions are FW, FR, PW and PR"},
        {{"help", "check", "build"}, "unexpected argument build"},
        {{"help", "frobnicate"}, "unknown command frobnicate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString command = c.args.first();
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        const QByteArray prefix = "marvex-cli " + command.toUtf8() + ": " + c.reason;
        EXPECT_TRUE(r.err.startsWith(prefix)) << r.err.toStdString();
        const QByteArray usage = usageOf(command);
        ASSERT_FALSE(usage.isEmpty());
        EXPECT_TRUE(r.err.endsWith("\n" + usage)) << r.err.toStdString();
    }
    expectWorkspaceUntouched();
}

TEST_F(CliUsage, GlobalOptionsAndTheCommandWord)
{
    const QByteArray overview = run({QStringLiteral("--help")}).out;
    struct Case {
        QStringList args;
        QByteArray firstLine; // of stderr; the overview follows it
    };
    const Case cases[] = {
        {{}, {}},
        {{"frobnicate"}, "marvex-cli: unknown command frobnicate\n"},
        {{"--bogus", "list"}, "marvex-cli: Unknown option 'bogus'.\n"},
        {{"--workspace"}, "marvex-cli: Missing value after '--workspace'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.firstLine + overview);
        EXPECT_TRUE(r.out.isEmpty());
    }

    const CliResult version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("marvex-cli ")) << version.out.toStdString();
    expectWorkspaceUntouched();

    // --workspace=DIR after the runner's --workspace: the last one counts.
    QTemporaryDir other;
    QDir().mkpath(other.filePath(QStringLiteral("PROJECTS/Line 4")));
    const CliResult listed = run({QStringLiteral("--workspace=") + other.path(), QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, "Line 4\n");
    expectWorkspaceUntouched();
}
