// The start-up that the window and marvex-cli share: folders, settings with their defaults,
// the unreadable-settings rule of each, the language and the last configuration.
#include "TestSupport.h"
#include "core/shell/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;

namespace {

struct Started {
    explicit Started(const QByteArray& settings = {})
    {
        if (!settings.isNull())
            test::writeFile(settingsPath(), settings);
    }
    StartupReport start(UnreadableSettings rule) { return startUp(ctx, rule); }
    QString settingsPath() const { return QDir(dir.path()).filePath("Marvex.xml"); }

    QTemporaryDir dir;
    AppContext ctx{dir.path()};
};

} // namespace

TEST(StartUp, MissingSettingsGiveTheDefaultsAndTheFolders)
{
    Started s;
    const StartupReport report = s.start(UnreadableSettings::KeepAside);
    EXPECT_TRUE(report.settingsProblem.isEmpty());
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(QFileInfo(QDir(s.dir.path()).filePath(folder)).isDir()) << folder;
    EXPECT_EQ(s.ctx.settings.ipaddress, "192.168.2.205");
    EXPECT_EQ(s.ctx.settings.language, "English");
    EXPECT_EQ(s.ctx.msg(1), "Step 1");
    EXPECT_FALSE(s.ctx.configuration.isOpen());
    EXPECT_FALSE(QFileInfo::exists(s.settingsPath())) << "start-up writes no settings";
}

// The window keeps the unreadable file aside (it writes Marvex.xml at close); marvex-cli
// leaves it alone. Both report it and use the defaults.
TEST(StartUp, UnreadableSettingsAreReportedAndKeptAsideOnlyByTheWindow)
{
    const QByteArray broken = "<Conf_Settings><lastlang><language>Italiano</language></lastlang>";
    for (const UnreadableSettings rule : {UnreadableSettings::KeepAside, UnreadableSettings::LeaveAlone}) {
        Started s(broken);
        const StartupReport report = s.start(rule);
        const bool keep = rule == UnreadableSettings::KeepAside;
        EXPECT_TRUE(report.settingsProblem.contains(QDir::toNativeSeparators(s.settingsPath())))
            << report.settingsProblem.toStdString();
        EXPECT_TRUE(report.settingsProblem.contains("line 1")) << report.settingsProblem.toStdString();
        EXPECT_EQ(report.settingsProblem.contains("Marvex.xml.bad"), keep) << report.settingsProblem.toStdString();
        EXPECT_EQ(QFileInfo::exists(s.settingsPath() + ".bad"), keep);
        EXPECT_EQ(test::readFile(s.settingsPath()), broken);
        EXPECT_EQ(s.ctx.settings.language, "English");
    }
}

// The report is composed once the texts are loaded: those of the defaults' language, whose
// file may translate it.
TEST(StartUp, UnreadableSettingsAreToldInTheLanguageOfTheDefaults)
{
    const QByteArray broken = "<Conf_Settings>";
    Started english(broken);
    const QString told = english.start(UnreadableSettings::KeepAside).settingsProblem;
    const QStringList lines = told.split('\n');
    ASSERT_EQ(lines.size(), 3) << told.toStdString();
    EXPECT_EQ(lines[0], "The settings could not be read; the defaults are in use.");
    EXPECT_EQ(lines[2], QDir::toNativeSeparators(english.settingsPath()) + " could not be read; it is kept as "
                            + QDir::toNativeSeparators(english.settingsPath() + ".bad") + ".");

    Started translated(broken);
    QDir().mkpath(QDir(translated.dir.path()).filePath("LANGUAGE"));
    test::writeFile(QDir(translated.dir.path()).filePath("LANGUAGE/English.lng"),
                    "STR377 = Settings unreadable, defaults in use\r\nSTR379 = %1 unreadable, copy: %2\r\n");
    const QStringList translatedLines = translated.start(UnreadableSettings::KeepAside).settingsProblem.split('\n');
    ASSERT_EQ(translatedLines.size(), 3);
    EXPECT_EQ(translatedLines[0], "Settings unreadable, defaults in use");
    EXPECT_TRUE(translatedLines[2].endsWith(" unreadable, copy: " + QDir::toNativeSeparators(translated.settingsPath() + ".bad")))
        << translatedLines[2].toStdString();
}

TEST(StartUp, TheLastConfigurationReopensOnlyWhenItIsAFolderInsideProjects)
{
    struct Case {
        const char* name;
        bool opens;
    };
    for (const Case& c : {Case{"Plant", true}, Case{"Gone", false}, Case{"../Plant", false}, Case{"", false}}) {
        Started s(QByteArray("<Conf_Settings><lastproj><projectname>") + c.name
                  + "</projectname></lastproj></Conf_Settings>");
        QDir().mkpath(QDir(s.dir.path()).filePath("PROJECTS/Plant"));
        (void)s.start(UnreadableSettings::LeaveAlone);
        EXPECT_EQ(s.ctx.configuration.isOpen(), c.opens) << c.name;
        EXPECT_EQ(s.ctx.configuration.name, c.name) << "the name is kept either way";
        if (c.opens) {
            EXPECT_EQ(s.ctx.configuration.parGenPath(), s.ctx.workspace.configurationFolder("Plant") + "/ParGen.xml");
        }
    }
}

TEST(StartUp, TheChosenLanguageOrEnglishIsInEffect)
{
    Started s("<Conf_Settings><lastlang><language>Klingon</language></lastlang></Conf_Settings>");
    QDir().mkpath(QDir(s.dir.path()).filePath("LANGUAGE"));
    test::writeFile(QDir(s.dir.path()).filePath("LANGUAGE/Italiano.lng"), "STR001 = Passo 1\r\n");
    (void)s.start(UnreadableSettings::LeaveAlone);
    EXPECT_EQ(s.ctx.settings.language, "English");

    Started t("<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>");
    QDir().mkpath(QDir(t.dir.path()).filePath("LANGUAGE"));
    test::writeFile(QDir(t.dir.path()).filePath("LANGUAGE/Italiano.lng"), "STR001 = Passo 1\r\n");
    (void)t.start(UnreadableSettings::LeaveAlone);
    EXPECT_EQ(t.ctx.settings.language, "Italiano");
    EXPECT_EQ(t.ctx.msg(1), "Passo 1");
}
