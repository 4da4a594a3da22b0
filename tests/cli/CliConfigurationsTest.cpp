// marvex-cli new, list, lang template, and configuration names that try to leave PROJECTS.
#include "TestSupport.h"
#include "core/lang/BuiltinMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;

// The steps share one workspace and build on each other. "Press 2" from the first run is what the
// second new collides with and what list prints further down, so the order of the runs matters.
TEST(Cli, NewListAndTemplate)
{
    QTemporaryDir dir;
    auto r = test::runCli(dir.path(), {"new", "Press 2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.path() + "/PROJECTS/Press 2/bin").isDir());
    r = test::runCli(dir.path(), {"new", "Press 2"});
    EXPECT_EQ(r.exitCode, 1);
    // trimmed() takes off the line ending, so the text alone is compared and not the platform's
    // way of ending a line.
    EXPECT_EQ(r.err.trimmed(), "Error! Name project is not valid because directory already exists");
    r = test::runCli(dir.path(), {"new", "a/b"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), "Error! Name project is not valid");
    // An empty name has a text of its own, with "Project" in capitals where the refusal of "a/b"
    // has "project".
    r = test::runCli(dir.path(), {"new", ""});
    EXPECT_EQ(r.err.trimmed(), "Error! Name Project is not valid");

    // A folder whose name starts with a dot and a plain file lie next to the configuration.
    // Neither is a configuration, so list must still print the one name.
    QDir().mkpath(dir.path() + "/PROJECTS/.hidden");
    test::writeFile(dir.path() + "/PROJECTS/file.txt", "x");
    r = test::runCli(dir.path(), {"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Press 2\n");
    // In alphabetical order, case aside.
    for (const char* name : {"line b", "Line A", "boiler", "Zone"})
        QDir().mkpath(dir.path() + "/PROJECTS/" + name);
    // A plain comparison of character codes would put the capitals first: Line A, Press 2, Zone,
    // boiler, line b. The folders are also made in another order than the expected one, so the
    // order of creation cannot pass for sorting.
    r = test::runCli(dir.path(), {"list"});
    EXPECT_EQ(r.out, "boiler\nLine A\nline b\nPress 2\nZone\n");

    // The source file translates a single message, so the template has to take STR017 from it and
    // still list the others.
    test::writeFile(dir.path() + "/mine.lng", "STR017 = Aggiorna\r\n");
    r = test::runCli(dir.path(), {"lang", "template", "--from", dir.path() + "/mine.lng"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("\xEF\xBB\xBF"));
    // The literal is split after \xB6 because a hex escape takes in all hex digits that follow,
    // and the A of "Aggiorna" is one.
    EXPECT_TRUE(r.out.contains("STR017 = \xC2\xB6"
                               "Aggiorna\xC2\xB6\r\n"));
    // STR044 is not in mine.lng and is listed all the same. The marks show where its leading and
    // trailing blanks are.
    EXPECT_TRUE(r.out.contains("STR044 = \xC2\xB6 / \xC2\xB6\r\n"));
    // Counting the line break together with STR counts entries at the start of a line. The first
    // entry is counted too only because something stands before it.
    EXPECT_EQ(r.out.count("\r\nSTR"), qsizetype(kMessageCount));

    r = test::runCli(dir.path(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("\n  lang "));
    // An unknown command exits with 2, as a usage error, while a refused name above exits with 1.
    r = test::runCli(dir.path(), {"frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(Cli, ConfigurationNamesCannotLeaveProjects)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/PROJECTS");
    // The folder outside PROJECTS really exists and has a bin, so a build that followed
    // "../outside" would have a place for its bank.bin, and the last check would see it.
    QDir().mkpath(dir.path() + "/outside/bin");
    // From PROJECTS, ".." is the workspace and "." is PROJECTS itself. The last name starts like a
    // subfolder and ends at the same place as "../outside".
    for (const char* name : {"../outside", "..", ".", "a/../../outside"}) {
        const auto r = test::runCli(dir.path(), {"build", name});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.startsWith("Error! Project not Valid")) << name << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/outside/bin/bank.bin"));
}

// An unreadable Marvex.xml is reported on stderr; the command runs with the defaults and
// nothing is written in the settings' place.
TEST(Cli, AnUnreadableSettingsFileIsReportedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString settings = dir.path() + "/Marvex.xml";
    // Both elements are opened and never closed, so no XML parser can accept the file.
    const QByteArray broken = "<Conf_Settings><lastproj>";
    test::writeFile(settings, broken);
    QDir().mkpath(dir.path() + "/PROJECTS/Press");
    const auto r = test::runCli(dir.path(), {"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Press\n");
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(settings).toUtf8())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("defaults")) << r.err.toStdString();
    // The bytes are compared with the ones written above, so a rewrite with default settings would
    // show, as would a copy moved aside to Marvex.xml.bad.
    EXPECT_EQ(test::readFile(settings), broken);
    EXPECT_FALSE(QFileInfo::exists(settings + ".bad"));
}

TEST(Cli, DuplicateRenameDeleteArchiveExitCodes)
{
    QTemporaryDir dir;
    const QString projects = dir.path() + "/PROJECTS";
    ASSERT_EQ(test::runCli(dir.path(), {"new", "Oven"}).exitCode, 0);
    test::writeFile(projects + "/Oven/sdo.xml", "<sdo/>\n");
    const QString zip = dir.path() + "/oven.zip";
    // The trash of the test's own data folder.
    QDir().mkpath(dir.path() + "/data");
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The restore at the end depends on that difference.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    struct Step {
        QStringList args;
        int exitCode;
        QString out; // stdout when the step succeeds
    };
    // The steps run in order on one workspace: Oven is copied to Oven 2, which becomes Dryer and
    // is packed into the zip. Unpacking while Dryer still exists gives "Dryer (2)", but asking for
    // the taken name outright is refused. Exit code 2 stands for a missing argument or a file that
    // cannot be opened or made, 1 for a request that is refused.
    const Step steps[] = {
        {{"duplicate", "Oven"}, 2, {}},
        {{"duplicate", "Oven", "Oven 2"}, 0, {}},
        {{"duplicate", "Oven", "Oven 2"}, 1, {}},
        {{"duplicate", "Nowhere", "X"}, 1, {}},
        {{"rename", "Oven 2", "a:b"}, 1, {}},
        {{"rename", "Oven 2", "Dryer"}, 0, {}},
        {{"archive", "Dryer", zip}, 0, {}},
        {{"archive", "Dryer", zip}, 1, {}},
        {{"archive", "Dryer", zip, "--force"}, 0, {}},
        {{"archive", "Dryer", dir.path() + "/no/such/folder/x.zip"}, 2, {}},
        {{"unarchive", zip}, 0, "Dryer (2)\n"},
        {{"unarchive", zip, "Dryer"}, 1, {}},
        {{"unarchive", zip, "Line 7"}, 0, "Line 7\n"},
        {{"unarchive", zip, "a/b"}, 1, {}},
        {{"unarchive", dir.path() + "/missing.zip"}, 2, {}},
        {{"unarchive", projects + "/Oven/sdo.xml"}, 1, {}},
        {{"delete", "Nowhere"}, 1, {}},
        {{"delete", "Dryer (2)"}, 0, {}},
        {{"list"}, 0, test::runningUnderWine() ? "Dryer\nDryer (2)\nLine 7\nOven\n" : "Dryer\nLine 7\nOven\n"},
    };
    for (const Step& s : steps) {
        // The skipped delete leaves "Dryer (2)" in place, which is why the expected list of the
        // last step has one more name under Wine.
        if (s.args.first() == "delete" && s.exitCode == 0 && test::runningUnderWine())
            continue; // Wine's trash is that of its Unix home
        const auto r = test::runCli(dir.path(), s.args);
        EXPECT_EQ(r.exitCode, s.exitCode) << s.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // On success the whole of stdout is compared, so a step with an empty out must print
        // nothing. A failing step must say something on stderr, whatever the words.
        if (s.exitCode == 0)
            EXPECT_EQ(r.out, s.out) << s.args.join(' ').toStdString();
        else
            EXPECT_FALSE(r.err.isEmpty()) << s.args.join(' ').toStdString();
    }
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    EXPECT_EQ(test::readFile(projects + "/Line 7/sdo.xml"), "<sdo/>\n");
}
