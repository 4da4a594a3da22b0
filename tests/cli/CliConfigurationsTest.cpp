// marvex-cli new, list, lang template, and configuration names that try to leave PROJECTS.
#include "TestSupport.h"
#include "core/lang/BuiltinMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;

// The steps share one workspace and build on each other: the "Press 2" made by the first call is
// the duplicate of the second and the only entry of the first listing.
TEST(Cli, NewListAndTemplate)
{
    QTemporaryDir dir;
    auto r = test::runCli(dir.path(), {"new", "Press 2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.path() + "/PROJECTS/Press 2/bin").isDir());
    r = test::runCli(dir.path(), {"new", "Press 2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), "Error! Name project is not valid because directory already exists");
    r = test::runCli(dir.path(), {"new", "a/b"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), "Error! Name project is not valid");
    // For the empty name only the text is compared, and it differs from the one for "a/b" by the
    // capital P in "Project".
    r = test::runCli(dir.path(), {"new", ""});
    EXPECT_EQ(r.err.trimmed(), "Error! Name Project is not valid");

    // Neither a folder starting with a dot nor a plain file counts as a configuration, so the
    // listing below still shows one name.
    QDir().mkpath(dir.path() + "/PROJECTS/.hidden");
    test::writeFile(dir.path() + "/PROJECTS/file.txt", "x");
    r = test::runCli(dir.path(), {"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Press 2\n");
    // In alphabetical order, case aside.
    for (const char* name : {"line b", "Line A", "boiler", "Zone"})
        QDir().mkpath(dir.path() + "/PROJECTS/" + name);
    // Plain byte order would put every capital first: Line A, Press 2, Zone, boiler, line b.
    r = test::runCli(dir.path(), {"list"});
    EXPECT_EQ(r.out, "boiler\nLine A\nline b\nPress 2\nZone\n");

    test::writeFile(dir.path() + "/mine.lng", "STR017 = Aggiorna\r\n");
    r = test::runCli(dir.path(), {"lang", "template", "--from", dir.path() + "/mine.lng"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("\xEF\xBB\xBF"));
    // C2 B6 is the pilcrow in UTF-8. The literal is split after it because the A of "Aggiorna" is
    // a hex digit and would otherwise be read as part of the \xB6 escape.
    EXPECT_TRUE(r.out.contains("STR017 = \xC2\xB6"
                               "Aggiorna\xC2\xB6\r\n"));
    // mine.lng has no STR044, yet the template lists it; the pilcrows make the blanks around the
    // slash visible.
    EXPECT_TRUE(r.out.contains("STR044 = \xC2\xB6 / \xC2\xB6\r\n"));
    // Only entries that follow a line break are counted, so an entry directly after the byte order
    // mark would be missed.
    EXPECT_EQ(r.out.count("\r\nSTR"), qsizetype(kMessageCount));

    r = test::runCli(dir.path(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("\n  lang "));
    r = test::runCli(dir.path(), {"frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST(Cli, ConfigurationNamesCannotLeaveProjects)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/PROJECTS");
    // The folder outside exists with its bin, so a build that followed the path would have a place
    // to write bank.bin and the last check would notice.
    QDir().mkpath(dir.path() + "/outside/bin");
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
    // Neither element is closed, so the XML parser must fail on this text.
    const QByteArray broken = "<Conf_Settings><lastproj>";
    test::writeFile(settings, broken);
    QDir().mkpath(dir.path() + "/PROJECTS/Press");
    const auto r = test::runCli(dir.path(), {"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Press\n");
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(settings).toUtf8())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("defaults")) << r.err.toStdString();
    EXPECT_EQ(test::readFile(settings), broken);
    // No copy is set aside under another name either.
    EXPECT_FALSE(QFileInfo::exists(settings + ".bad"));
}
