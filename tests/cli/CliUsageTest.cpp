// marvex-cli's generated usage: the overview, the usage of each command, and usage errors.
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Checks the help and the usage errors of marvex-cli against one table of its commands. The tests
// walk that table and run the program through the fixture, comparing help COMMAND, COMMAND --help,
// the overview and the text printed after an error with each other, so the wording of a summary is
// not repeated here. Most of them end by checking that the workspace folder is still empty, since
// help and usage errors must be answered without creating files. The later tests cover the --
// separator and the --workspace option, and those do run real commands.
struct CommandUsage {
    const char* name;
    const char* usageLine; // the first line of its usage
    QStringList mentions;  // its arguments and options as the usage lists them
};

// The order counts: the overview test reads the program's command list line by line beside this
// table. A command added to the program needs a row at the same place here, or that test fails.
// The mentions are searched as plain text in the usage, so an option with a value is written with
// its placeholder, as in --svg <FILE>.
const CommandUsage kCommands[] = {
    {"new", "Usage: marvex-cli [--workspace DIR] new [options] NAME", {"NAME"}},
    {"list", "Usage: marvex-cli [--workspace DIR] list [options]", {}},
    {"duplicate", "Usage: marvex-cli [--workspace DIR] duplicate [options] CONFIG NEW", {"CONFIG", "NEW"}},
    {"rename", "Usage: marvex-cli [--workspace DIR] rename [options] CONFIG NEW", {"CONFIG", "NEW"}},
    {"delete", "Usage: marvex-cli [--workspace DIR] delete [options] CONFIG", {"CONFIG", "--force"}},
    {"archive", "Usage: marvex-cli [--workspace DIR] archive [options] CONFIG FILE", {"CONFIG", "FILE", "--force"}},
    {"unarchive", "Usage: marvex-cli [--workspace DIR] unarchive [options] FILE [NAME]", {"FILE", "NAME"}},
    {"lang", "Usage: marvex-cli [--workspace DIR] lang [options] template", {"template", "--from <FILE>"}},
    {"check", "Usage: marvex-cli [--workspace DIR] check [options] CONFIG", {"CONFIG"}},
    {"map", "Usage: marvex-cli [--workspace DIR] map [options] CONFIG", {"CONFIG", "--svg <FILE>"}},
    {"export",
     "Usage: marvex-cli [--workspace DIR] export [options] CONFIG FILE",
     {"CONFIG", "FILE", "--read", "--write"}},
    {"import",
     "Usage: marvex-cli [--workspace DIR] import [options] CONFIG FILE",
     {"CONFIG", "FILE", "--read", "--write"}},
    {"diff", "Usage: marvex-cli [--workspace DIR] diff [options] A B", {"A", "B"}},
    {"build", "Usage: marvex-cli [--workspace DIR] build [options] CONFIG", {"CONFIG"}},
    {"dump", "Usage: marvex-cli [--workspace DIR] dump [options] FILE", {"FILE"}},
    {"gsd", "Usage: marvex-cli [--workspace DIR] gsd [options] CONFIG OUT", {"CONFIG", "OUT", "--force"}},
    {"plc",
     "Usage: marvex-cli [--workspace DIR] plc [options] CONFIG FORMAT FILE",
     {"CONFIG", "FORMAT", "FILE", "plcopen", "--input-base <N>", "--output-base <N>", "--force"}},
    {"report",
     "Usage: marvex-cli [--workspace DIR] report [options] CONFIG FILE",
     {"CONFIG", "FILE", "--run <FILE>", "--force"}},
    {"update",
     "Usage: marvex-cli [--workspace DIR] update [options] CONFIG",
     {"CONFIG", "--port <COMn>", "--ip <A.B.C.D>", "--actions <FW,FR,PW,PR>"}},
    {"simulate",
     "Usage: marvex-cli [--workspace DIR] simulate [options] CONFIG",
     {"CONFIG", "--seconds <N>", "--allow-writes", "--slave <A.B.C.D[:PORT]=HOST:PORT>", "--out <POS=HEXBYTES>",
      "--json"}},
    {"signals", "Usage: marvex-cli [--workspace DIR] signals [options] ACTION", {"ACTION", "list", "import", "export"}},
    {"template", "Usage: marvex-cli [--workspace DIR] template [options] ACTION", {"ACTION", "save", "apply"}},
    {"plan",
     "Usage: marvex-cli [--workspace DIR] plan [options] CONFIG",
     {"CONFIG", "--gap <N>", "--apply", "--json", "--keep <LIST:ROW>", "--hole <A.B.C.D[:PORT]/UNIT/TABLE/FIRST-LAST>",
      "--holes"}},
    {"scan",
     "Usage: marvex-cli [--workspace DIR] scan [options] HOST[:PORT]",
     {"HOST[:PORT]", "--units <A-B>", "--tables <coil,discrete,holding,input>", "--range <A-B>", "--rate <N>",
      "--timeout <MS>", "--json", "--csv <FILE>"}},
    {"help", "Usage: marvex-cli [--workspace DIR] help [options] [COMMAND]", {"COMMAND"}},
};

// Help and usage errors are answered before the workspace is started up: no file is made.
class CliUsage : public ::testing::Test {
protected:
    // Names the fixture's folder as the workspace. A --workspace within args comes later on the
    // command line and wins over it.
    CliResult run(const QStringList& args) const { return runCli(dir.path(), args); }
    // Placed after a test's runs, so that a file left by any of them is noticed. On failure the
    // names found are printed.
    void expectWorkspaceUntouched() const
    {
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << QDir(dir.path()).entryList().join(' ').toStdString();
    }
    // What "COMMAND --help" prints.
    QByteArray usageOf(const QString& command)
    {
        // The program is started once for a command and the answer is kept. The map belongs to the
        // fixture object, so it starts empty in each test.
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
        // Both forms must print the same bytes, so the checks below on the text of one hold for
        // the other.
        EXPECT_EQ(asked.out, option.out);
        EXPECT_TRUE(asked.err.isEmpty()) << asked.err.toStdString();
        EXPECT_TRUE(option.err.isEmpty()) << option.err.toStdString();

        const QStringList lines = QString::fromUtf8(asked.out).split(QLatin1Char('\n'));
        // value() gives an empty string where an index is missing, so output that is too short
        // fails the check and does not end the test program.
        EXPECT_EQ(lines.value(0), QLatin1String(c.usageLine));
        EXPECT_FALSE(lines.value(1).isEmpty()) << "no summary under the usage line";
        // The help option itself must be listed for each command, in addition to the command's own
        // words.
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
    // indexOf() gives -1 when the heading is missing. The test stops there, because the row
    // positions are counted from this line.
    const qsizetype heading = lines.indexOf(QStringLiteral("Commands:"));
    ASSERT_GE(heading, 0) << option.out.toStdString();
    qsizetype row = heading + 1;
    for (const CommandUsage& c : kCommands) {
        SCOPED_TRACE(c.name);
        // The commands in table order, each with the summary its own usage shows.
        const QString usage = QString::fromUtf8(usageOf(QString::fromLatin1(c.name)));
        // Sections count from 0, so 1 is the second line: the summary just below the usage line.
        const QString summary = usage.section(QLatin1Char('\n'), 1, 1);
        // Splitting at blanks and joining with single ones removes the padding between the name
        // and its summary, so the width of that column is free to change. The first word is the
        // name and the rest is the summary.
        const QStringList words = lines.value(row++).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(words.value(0), QLatin1String(c.name));
        EXPECT_EQ(words.mid(1).join(QLatin1Char(' ')), summary);
    }
    // After the last known command the list must end. A command that exists in the program but not
    // in the table would stand on this line.
    EXPECT_TRUE(lines.value(row).isEmpty()) << "a command this test does not know: " << lines.value(row).toStdString();
    expectWorkspaceUntouched();
}

TEST_F(CliUsage, AUsageErrorPrintsTheReasonAndTheUsageOnStderrAndExitsTwo)
{
    struct Case {
        QStringList args;
        const char* reason;
    };
    // The reason is only the start of the message, so text may follow it. An argument that is
    // empty is told apart from one that is missing, as the two gsd rows without --forse show.
    // Giving --port twice is an error, while for --workspace the last one counts.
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
        // The error and the usage go to stderr alone, so a script that reads stdout gets nothing
        // it could take for a result.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        const QByteArray prefix = "marvex-cli " + command.toUtf8() + ": " + c.reason;
        EXPECT_TRUE(r.err.startsWith(prefix)) << r.err.toStdString();
        // For help itself this is the usage of the help command and not that of the command asked
        // about.
        const QByteArray usage = usageOf(command);
        // With an empty usage the next check would pass on any message that ends in a line break.
        ASSERT_FALSE(usage.isEmpty());
        // The usage has to be the same bytes that --help prints, and the line break before it
        // keeps the reason on a line of its own.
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
    // The first row gives no command at all: there is no reason to print, so stderr is the
    // overview alone, and the exit code is still 2. The overview itself is printed to stdout with
    // code 0 when it is asked for.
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
        // Compared as a whole, so nothing may stand between the reason and the overview or after
        // it.
        EXPECT_EQ(r.err, c.firstLine + overview);
        EXPECT_TRUE(r.out.isEmpty());
    }

    const CliResult version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // Only the start is checked, so the test does not depend on the version number.
    EXPECT_TRUE(version.out.startsWith("marvex-cli ")) << version.out.toStdString();
    expectWorkspaceUntouched();

    // --workspace=DIR after the runner's --workspace: the last one counts.
    QTemporaryDir other;
    // The bare folder is enough: list shows it as a configuration although there is no file in it.
    QDir().mkpath(other.filePath(QStringLiteral("PROJECTS/Line 4")));
    const CliResult listed = run({QStringLiteral("--workspace=") + other.path(), QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, "Line 4\n");
    // The fixture's own folder was named first and then overruled, so list must not have set it
    // up.
    expectWorkspaceUntouched();
}

// "--" ends the options of every command: a configuration may be named "--help" or "--".
// Each row would be read as an option, or as help, without it.
TEST_F(CliUsage, DashDashEndsTheOptionsOfEveryCommand)
{
    const QString projects = QDir(dir.path()).filePath(QStringLiteral("PROJECTS"));
    // Made by hand and before the runs, because several rows below work on a configuration with
    // this name.
    QDir().mkpath(projects + QStringLiteral("/--help"));
    writeFile(projects + QStringLiteral("/--help/ParGen.xml"),
              fixture(QStringLiteral("core/params/fixtures/ParGen_defaults.xml")));
    const QString gsdOut = QDir(dir.path()).filePath(QStringLiteral("out.gsd"));
    struct Case {
        QStringList args;
        int exitCode;
        QString out; // stdout starts with it
        QString err; // stderr starts with it
    };
    // The order of the rows matters: the first one creates the configuration "--", which the build
    // row then uses. In the update row with the options after --, --port is no longer an option
    // but a second argument, so the command fails with a usage error that explains the rule.
    const Case cases[] = {
        {{"new", "--", "--"}, 0, {}, {}},
        {{"--", "list"}, 0, {}, {}},
        {{"list", "--"}, 0, {}, {}},
        {{"check", "--", "--help"}, 0, {}, {}},
        {{"build", "--", "--"}, 0, QDir::toNativeSeparators(projects + "/--/bin/bank.bin") + ": older layout", {}},
        {{"gsd", "--force", "--", "--help", gsdOut}, 0, QDir::toNativeSeparators(gsdOut), {}},
        // The hardware of --help is updated over Ethernet: the refusal names the configuration.
        {{"update", "--port", "COM3", "--", "--help"},
         1,
         {},
         "marvex-cli update: --help is for the hardware with DIP switch"},
        {{"update", "--", "--help", "--port", "COM3"},
         2,
         {},
         "marvex-cli update: unexpected argument --port (after --, every word is an argument: put the options before --)"},
        {{"dump", "--", "--help"}, 2, {}, "--help: "},
        {{"lang", "--", "template"}, 0, QStringLiteral("\uFEFF; Marvex language file."), {}},
        {{"help", "--", "new"}, 0, "Usage: marvex-cli [--workspace DIR] new [options] NAME\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(c.out.toUtf8())) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(c.err.toUtf8())) << r.err.toStdString();
        // Any text starts with an empty string, so a row that expects no error needs this second
        // check. Stdout has no such check: an empty out in a row means that its text is not looked
        // at.
        if (c.err.isEmpty()) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
    QStringList listed =
        QString::fromUtf8(run({QStringLiteral("list")}).out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorted so that the order in which list prints the names does not matter.
    listed.sort();
    // Exactly these two: "--" came from the new command and "--help" from the test, and no run
    // made another one out of a misread word.
    EXPECT_EQ(listed, QStringList({"--", "--help"}));
    EXPECT_TRUE(QFileInfo(gsdOut).isFile());
}

// --workspace names a folder that can be used, or the command is refused with exit code 2
// before it runs. A command that only reads runs in a folder that takes no file; help and
// usage errors do not look at the workspace at all.
TEST_F(CliUsage, AWorkspaceThatCannotBeUsedIsRefused)
{
    // A plain file, used below as the workspace itself and as the parent of one. In the second
    // case the folder cannot be created, which gives a different message.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("notes.txt"));
    writeFile(file, "x");
    const QString empty = "marvex-cli: --workspace names no folder. Name a folder, or leave the option out to use "
                          "the program's folder.\n";
    const QString notAFolder =
        "The workspace " + QDir::toNativeSeparators(file) + " cannot be used.\nIt is not a folder.\n";
    struct Case {
        QStringList args;
        int exitCode;
        QString err; // stderr starts with it
    };
    // An empty name is refused even for help, because the option itself is wrong. A name that is
    // given but cannot be used is another matter: help still works with it, and new without a NAME
    // reports the missing argument and not the workspace. A vector is used because the rows for
    // /proc are added only where that folder exists.
    std::vector<Case> cases = {
        {{"--workspace", "", "list"}, 2, empty},
        {{"--workspace=", "help"}, 2, empty},
        {{"--workspace", file, "new", "Press"}, 2, notAFolder},
        {{"--workspace", file, "list"}, 2, notAFolder},
        {{"--workspace", file + "/sub", "check", "Press"},
         2,
         "The workspace " + QDir::toNativeSeparators(file + "/sub")
             + " cannot be used.\nThe folder could not be created.\n"},
        {{"--workspace", file, "help"}, 0, {}},
        {{"--workspace", file, "new"}, 2, "marvex-cli new: NAME is missing"},
    };
#ifndef Q_OS_WIN // a folder no file can be created in; Windows has none at a fixed place
    // On Linux this folder takes no new file from anyone, not even from a user with full rights,
    // so the test does not depend on who runs it. Other systems may not have it, hence the
    // question.
    if (QFileInfo(QStringLiteral("/proc")).isDir()) {
        cases.push_back({{"--workspace", "/proc", "build", "Press"},
                         2,
                         "The workspace /proc cannot be used.\nNo file can be created in it.\n"});
        // list only reads, so the same folder that stops build is good enough for it.
        cases.push_back({{"--workspace", "/proc", "list"}, 0, {}});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(c.err.toUtf8())) << r.err.toStdString();
        // An empty err would match any text above, so a run that should succeed must also leave
        // stderr empty.
        if (c.err.isEmpty()) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
    // The fixture's folder is the workspace that was overruled in these runs, and it still holds
    // only the file the test put there. The file keeps its content although it was named as a
    // workspace.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});
    EXPECT_EQ(readFile(file), "x");
}

// A folder named with --workspace gets the languages shipped with the program, as the user's
// data folder of an installed copy does, so the language page offers them.
TEST_F(CliUsage, ANamedWorkspaceGetsTheShippedLanguages)
{
    // Creating a configuration starts up the workspace, which help and usage errors do not do. The
    // languages are expected after this one command.
    const CliResult r = run({QStringLiteral("new"), QStringLiteral("Press")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QDir language(QDir(dir.path()).filePath(QStringLiteral("LANGUAGE")));
    for (const char* name : {"English.lng", "French.lng", "German.lng", "Italian.lng", "Spanish.lng", "German.bmp"})
        EXPECT_TRUE(QFileInfo(language.filePath(QLatin1String(name))).isFile()) << name;
    // One file is compared in full, to show that the content arrives unchanged and not just the
    // name.
    EXPECT_EQ(readFile(language.filePath(QStringLiteral("German.lng"))),
              fixture(QStringLiteral("../languages/German.lng")));
}
