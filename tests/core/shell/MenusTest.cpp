#include "TestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/shell/MainMenus.h"
#include "core/shell/ProgramSettings.h"
#include "core/shell/RecentConfigurations.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;

// The configuration opened comes first, an earlier entry of the same name (letters a to z in
// either case) goes, and only the last eight are kept.
TEST(RecentConfigurations, TheLastOpenedComeFirstEachOnceAndEightAtMost)
{
    QStringList recent;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
        rememberRecent(recent, QLatin1String(name));
    EXPECT_EQ(recent, QStringList({"i", "h", "g", "f", "e", "d", "c", "b"}));
    rememberRecent(recent, "E");
    EXPECT_EQ(recent, QStringList({"E", "i", "h", "g", "f", "d", "c", "b"}));
    EXPECT_TRUE(forgetRecent(recent, "h"));
    EXPECT_FALSE(forgetRecent(recent, "h"));
    EXPECT_EQ(recent, QStringList({"E", "i", "g", "f", "d", "c", "b"}));
}

// Marvex.xml keeps the list in its order; a file made by hand gives plain names only, each once,
// eight at most, and a file without the list gives none.
TEST(RecentConfigurations, MarvexXmlKeepsThemInOrder)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("Marvex.xml");
    ProgramSettings saved;
    ASSERT_TRUE(saved.save(path).ok());
    EXPECT_FALSE(test::readFile(path).contains("lastrecent"));
    saved.recentConfigurations = {"Kiln & Dryer", "Line 4", "älter"};
    ASSERT_TRUE(saved.save(path).ok());
    ProgramSettings loaded;
    ASSERT_TRUE(loaded.load(path).ok());
    EXPECT_EQ(loaded.recentConfigurations, saved.recentConfigurations);

    QByteArray made = "<Conf_Settings><lastrecent><recent>..</recent><recent>a/b</recent><recent></recent>"
                      "<recent>one</recent><recent>ONE</recent>";
    for (int i = 2; i <= 10; ++i)
        made += "<recent>n" + QByteArray::number(i) + "</recent>";
    test::writeFile(path, made + "</lastrecent></Conf_Settings>");
    ASSERT_TRUE(loaded.load(path).ok());
    EXPECT_EQ(loaded.recentConfigurations, QStringList({"one", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}));
}

TEST(MainMenus, MnemonicsAreReadAsTheMenusShowThem)
{
    const struct {
        const char* text;
        QChar key;
    } cases[] = {
        {"&File", QLatin1Char('f')},
        {"E&xit", QLatin1Char('x')},
        {"Save && &Quit", QLatin1Char('q')},
        {"Ü&ber...", QLatin1Char('b')},
        {"Konfiguration ö&ffnen", QLatin1Char('f')},
        {"&Ändern", QChar(0xE4)},
        {"No key", QChar()},
        {"A && B", QChar()},
        {"Trailing &", QChar()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mnemonicOf(QString::fromUtf8(c.text)), c.key) << c.text;
    EXPECT_EQ(recentMenuText(3, "R&D"), "&3 R&&D");
}

// In every shipped language, Alt and a letter reach each menu and each item of a menu, the
// items a feature connects later included; a clash or a missing mnemonic is found.
TEST(MainMenus, EveryLanguageGivesEachMenuAndItemItsOwnMnemonic)
{
    const QString languages = test::fixturePath("../languages");
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        SCOPED_TRACE(language);
        MessageTable table;
        ASSERT_TRUE(table.Load_Language(languages, QLatin1String(language)).ok());
        ASSERT_EQ(table.language(), QLatin1String(language));
        EXPECT_EQ(mnemonicProblems(table), QStringList()) << mnemonicProblems(table).join('\n').toStdString();
    }

    MessageTable broken;
    broken.replace(int(Msg::MenuExit), "&Exit");       // the e of Export Archive
    broken.replace(int(Msg::MenuTools), "Tools");      // none
    broken.replace(int(Msg::MenuAbout), "&Manual..."); // the m of Manual
    const QStringList problems = mnemonicProblems(broken);
    EXPECT_EQ(problems,
              QStringList({"\"&Export Archive...\" and \"&Exit\" share the mnemonic e",
                           "\"&Manual\" and \"&Manual...\" share the mnemonic m", "\"Tools\" has no mnemonic"}));
}

TEST(MainMenus, TheManualIsLookedForBesideTheProgramThenInTheInstalledDocFolder)
{
    EXPECT_EQ(manualCandidates("/opt/m/bin"),
              QStringList({"/opt/m/bin/README.html", "/opt/m/bin/README.md", "/opt/m/share/doc/marvex/README.html",
                           "/opt/m/share/doc/marvex/README.md"}));
}
