// The start-up that the window and marvex-cli share: folders, settings with their defaults,
// the unreadable-settings rule of each, the language and the last configuration.
#include "TestSupport.h"
#include "core/shell/Startup.h"

#include <QDir>
#include <QFile>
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
        // A file that was not kept aside is never written over.
        EXPECT_EQ(s.ctx.settingsFile.isProtected(), !keep);
        ASSERT_TRUE(s.ctx.settingsFile.save(s.ctx.settings));
        EXPECT_EQ(test::readFile(s.settingsPath()) == broken, !keep);
    }
}

// An earlier kept copy stays: the new one takes the next free number. When no copy can be
// made, the report says that the file is left as it is, and saving writes nothing over it.
TEST(StartUp, UnreadableSettingsTakeTheNextFreeCopyOrAreLeftAsTheyAre)
{
    const QByteArray broken = "<Conf_Settings>";
    Started earlier(broken);
    const QString path = earlier.settingsPath();
    test::writeFile(path + ".bad", "earlier copy");
    const QString told = earlier.start(UnreadableSettings::KeepAside).settingsProblem;
    EXPECT_TRUE(told.endsWith(" it is kept as " + QDir::toNativeSeparators(path + ".bad.1") + "."))
        << told.toStdString();
    EXPECT_EQ(test::readFile(path + ".bad"), "earlier copy");
    EXPECT_EQ(test::readFile(path + ".bad.1"), broken);
    EXPECT_FALSE(earlier.ctx.settingsFile.isProtected());

    Started full(broken);
    const QString fullPath = full.settingsPath();
    test::takeEveryKeptCopyName(fullPath);
    const QStringList lines = full.start(UnreadableSettings::KeepAside).settingsProblem.split('\n');
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[2], QDir::toNativeSeparators(fullPath)
                            + " could not be read and could not be kept: " + QDir::toNativeSeparators(fullPath + ".bad")
                            + " and the numbered copies up to " + QDir::toNativeSeparators(fullPath + ".bad.99")
                            + " already exist, so it is left as it is.");
    EXPECT_EQ(lines[3], "Settings changed in this session are not saved.");
    EXPECT_TRUE(full.ctx.settingsFile.isProtected());
    full.ctx.settings.ipaddress = "10.1.1.1";
    ASSERT_TRUE(full.ctx.settingsFile.save(full.ctx.settings));
    EXPECT_EQ(test::readFile(fullPath), broken);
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
    EXPECT_TRUE(translatedLines[2].endsWith(" unreadable, copy: "
                                            + QDir::toNativeSeparators(translated.settingsPath() + ".bad")))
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

// A copy that cannot be completed is told in the language in use, and the files are copied.
TEST(StartUp, AShippedLanguageThatCannotBeCopiedIsToldInTheLanguageInUse)
{
    Started s("<Conf_Settings><lastlang><language>Italian</language></lastlang></Conf_Settings>");
    QTemporaryDir shipped;
    test::writeFile(QDir(shipped.path()).filePath("Italian.lng"), "STR521 = Non copiato: %1 -> %2\r\n");
    test::writeFile(QDir(shipped.path()).filePath("German.lng"), "STR001 = Schritt 1\r\n");
    QDir(s.dir.path()).mkpath("LANGUAGE/.shipped"); // a folder where the record of the copies goes
    s.ctx.shippedLanguages = shipped.path();
    const StartupReport report = s.start(UnreadableSettings::KeepAside);
    ASSERT_EQ(report.languageProblems.size(), 1);
    EXPECT_TRUE(report.languageProblems[0].startsWith("Non copiato: " + QDir::toNativeSeparators(shipped.path())))
        << report.languageProblems[0].toStdString();
    for (const char* file : {"LANGUAGE/Italian.lng", "LANGUAGE/German.lng"})
        EXPECT_TRUE(QFileInfo(QDir(s.dir.path()).filePath(file)).isFile()) << file;
}

// A named workspace wins; without one a program folder of its own (a build folder, a copied
// portable folder) keeps everything, and an installed program (PREFIX/bin beside
// PREFIX/share/marvex/LANGUAGE) uses the user's data folder, with its shipped languages. A
// named workspace gets the shipped languages too: the installation's, or those beside a
// portable program (unless it is the program's folder itself).
TEST(Workspace, TheNamedFolderThenThePortableFolderThenTheUsersDataFolder)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath("portable/LANGUAGE");
    root.mkpath("usr/bin");
    root.mkpath("usr/share/marvex/LANGUAGE");
    root.mkpath("opt/bin"); // a folder named bin without installed data is portable
    const QString user = root.filePath("home/.local/share/marvex");

    struct Case {
        std::optional<QString> named;
        QString programFolder;
        QString root;
        QString shipped;
    };
    const Case cases[] = {
        {QString("plant"), root.filePath("usr/bin"), "plant", root.filePath("usr/share/marvex/LANGUAGE")},
        {QString("plant"), root.filePath("portable"), "plant", root.filePath("portable/LANGUAGE")},
        {QString("plant"), root.filePath("opt/bin"), "plant", ""},
        {root.filePath("portable"), root.filePath("portable"), root.filePath("portable"), ""},
        {std::nullopt, root.filePath("portable"), root.filePath("portable"), ""},
        {std::nullopt, root.filePath("opt/bin"), root.filePath("opt/bin"), ""},
        {std::nullopt, root.filePath("usr/bin"), user, root.filePath("usr/share/marvex/LANGUAGE")},
    };
    for (const Case& c : cases) {
        const Result<WorkspaceChoice> chosen = chooseWorkspace(c.named, c.programFolder, user, test::english());
        ASSERT_TRUE(chosen) << c.programFolder.toStdString();
        EXPECT_EQ(chosen->root, c.root);
        EXPECT_EQ(chosen->shippedLanguages, c.shipped);
    }
    const Result<WorkspaceChoice> empty =
        chooseWorkspace(QString(""), root.filePath("portable"), user, test::english());
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().startsWith("--workspace names no folder.")) << empty.error().toStdString();
}

// The shipped language files reach the workspace at the first start; later starts bring the
// files of a new version but never replace a file the user changed or made.
TEST(Workspace, ShippedLanguagesAreCopiedButNeverOverTheUsersOwnChanges)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath("shipped");
    root.mkpath("LANGUAGE");
    const QString shipped = root.filePath("shipped");
    const QString language = root.filePath("LANGUAGE");
    const auto put = [&](const QString& folder, const char* name, const QByteArray& bytes) {
        test::writeFile(QDir(folder).filePath(name), bytes);
    };
    const auto in = [&](const char* name) { return test::readFile(QDir(language).filePath(name)); };
    put(shipped, "Italian.lng", "STR001 = Passo 1\r\n");
    put(shipped, "Italian.bmp", "BM flag");
    put(shipped, "German.lng", "STR001 = Schritt 1\r\n");
    put(language, "Own.lng", "STR001 = mine\r\n");
    put(language, "German.lng", "STR001 = my German\r\n"); // made by the user before the first start

    EXPECT_TRUE(copyShippedLanguages(shipped, language).isEmpty());
    EXPECT_EQ(in("Italian.lng"), "STR001 = Passo 1\r\n");
    EXPECT_EQ(in("Italian.bmp"), "BM flag");
    EXPECT_EQ(in("German.lng"), "STR001 = my German\r\n");
    EXPECT_EQ(in("Own.lng"), "STR001 = mine\r\n");

    // A new version ships new texts; the user has meanwhile changed the flag.
    put(shipped, "Italian.lng", "STR001 = Fase 1\r\n");
    put(shipped, "Italian.bmp", "BM new flag");
    put(language, "Italian.bmp", "BM my flag");
    EXPECT_TRUE(copyShippedLanguages(shipped, language).isEmpty());
    EXPECT_EQ(in("Italian.lng"), "STR001 = Fase 1\r\n");
    EXPECT_EQ(in("Italian.bmp"), "BM my flag");
    EXPECT_EQ(in("German.lng"), "STR001 = my German\r\n");

    // A language the user deleted comes back; a folder where a shipped file would go is the
    // user's and is left alone.
    QFile::remove(QDir(language).filePath("Italian.lng"));
    root.mkpath("LANGUAGE/Spanish.lng");
    put(shipped, "Spanish.lng", "STR001 = Paso 1\r\n");
    EXPECT_TRUE(copyShippedLanguages(shipped, language).isEmpty());
    EXPECT_EQ(in("Italian.lng"), "STR001 = Fase 1\r\n");
    EXPECT_TRUE(QFileInfo(QDir(language).filePath("Spanish.lng")).isDir());

    // Where nothing can be written, each file that was not copied is named.
    put(dir.path(), "plain-file", "x");
    const QStringList problems = copyShippedLanguages(shipped, root.filePath("plain-file"));
    ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems[0].contains("German.lng")) << problems[0].toStdString();
}

// A folder is made when missing; one that is a file, cannot be made or (for writing) takes no
// file is refused with its path, what is wrong and the system's reason.
TEST(Workspace, AFolderThatCannotBeUsedIsRefusedWithThePathAndTheReason)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("notes.txt");
    test::writeFile(file, "x");
    struct Case {
        QString root;
        WorkspaceAccess access;
        const char* why; // nullptr: usable
        bool systemReason;
    };
    std::vector<Case> cases = {
        {QDir(dir.path()).filePath("new/deeper"), WorkspaceAccess::Write, nullptr, false},
        {file, WorkspaceAccess::Read, "It is not a folder.", false},
        {file + "/sub", WorkspaceAccess::Read, "The folder could not be created.", true},
    };
    // A folder that takes no file, even for root.
    if (QFileInfo(QStringLiteral("/proc")).isDir()) {
        cases.push_back({QStringLiteral("/proc"), WorkspaceAccess::Write, "No file can be created in it.", true});
        cases.push_back({QStringLiteral("/proc"), WorkspaceAccess::Read, nullptr, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        const Result<> usable = prepareWorkspace(Workspace(c.root), c.access, test::english());
        if (!c.why) {
            EXPECT_TRUE(usable) << usable.error().toStdString();
            EXPECT_TRUE(QFileInfo(c.root).isDir());
            EXPECT_EQ(QDir(c.root).entryList(QDir::Files).filter("marvex-"), QStringList()) << "the probe is removed";
            continue;
        }
        ASSERT_FALSE(usable);
        const QStringList lines = usable.error().split('\n');
        ASSERT_EQ(lines.size(), c.systemReason ? 3 : 2) << usable.error().toStdString();
        EXPECT_EQ(lines[0], "The workspace " + QDir::toNativeSeparators(QDir::cleanPath(c.root)) + " cannot be used.");
        EXPECT_EQ(lines[1], c.why);
    }
    EXPECT_EQ(test::readFile(file), "x");
}

// The pane sizes of the windows' splitters come back as they were saved; sizes that are not
// numbers leave their splitter to its window's layout, and settings without any write the
// file as before.
TEST(ProgramSettings, KeepsThePaneSizesOfEachSplitter)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("Marvex.xml");
    ProgramSettings saved;
    ASSERT_TRUE(saved.save(path).ok());
    EXPECT_FALSE(test::readFile(path).contains("lastpanes"));
    saved.paneSizes = {{"TFSimulator/S_Panes", {80, 300, 0, 90}}, {"TFSimulator/S_Areas", {400, 400}}};
    ASSERT_TRUE(saved.save(path).ok());
    ProgramSettings loaded;
    ASSERT_TRUE(loaded.load(path).ok());
    EXPECT_EQ(loaded.paneSizes, saved.paneSizes);

    test::writeFile(path, "<Conf_Settings><lastpanes>"
                          "<panes name=\"a\">1 x</panes><panes name=\"b\">-1 20</panes><panes name=\"c\"></panes>"
                          "<panes>10 20</panes><panes name=\"d\"> 10  20 </panes>"
                          "</lastpanes></Conf_Settings>");
    ASSERT_TRUE(loaded.load(path).ok());
    EXPECT_EQ(loaded.paneSizes, (std::map<QString, QList<int>>{{"d", {10, 20}}}));
}
