// The list of languages offered for a switch, their flags and their pages.
#include "TestSupport.h"
#include "core/lang/LanguageList.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Google Test builds a new fixture for each test, so every test gets its own temporary workspace
// and no file is left over from another one.
struct LanguageFolder : ::testing::Test {
    QString dir() const { return ws.ctx->workspace.language(); }
    QString file(const QString& name) const { return QDir(dir()).filePath(name); }
    void add(const QString& name, const QByteArray& text = "STR001 = x\r\n") { writeFile(file(name), text); }
    TempWorkspace ws;
};

// A plain comparison by character code would put the capitals first, giving Alpha, English, Gamma,
// beta, delta; the expected order mixes both cases.
TEST_F(LanguageFolder, SortsWithoutRegardToCase)
{
    for (const char* name : {"beta.lng", "Gamma.lng", "Alpha.lng", "delta.lng", "English.lng"})
        add(QString::fromLatin1(name));
    EXPECT_EQ(Create_Lang_List(dir()), QStringList({"Alpha.lng", "beta.lng", "delta.lng", "English.lng", "Gamma.lng"}));
}

TEST_F(LanguageFolder, ListsOnlyWritableRegularLngFiles)
{
    MARVEX_SKIP_ON_WINDOWS("POSIX permissions (the Windows attributes are tested by windows_LanguageFiles)");
    add(QStringLiteral("English.lng"));
    add(QStringLiteral(".Hidden.lng"));
    add(QStringLiteral("Locked.lng"));
    // This drops the owner's write permission, which is what must keep Locked.lng out of the list.
    QFile::setPermissions(file(QStringLiteral("Locked.lng")), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    add(QStringLiteral("OwnerOnly.lng"));
    // Write permission for the owner alone is enough: group and others have no access here, and
    // the file is still listed.
    QFile::setPermissions(file(QStringLiteral("OwnerOnly.lng")), QFile::ReadOwner | QFile::WriteOwner);
    QDir(dir()).mkdir(QStringLiteral("Folder.lng"));
    // The link points to a writable file that is itself listed, so being a link is what rules it
    // out.
    QFile::link(file(QStringLiteral("English.lng")), file(QStringLiteral("Link.lng")));
    add(QStringLiteral("Shout.LNG"));
    add(QStringLiteral("Old.lng.bak"));
    add(QStringLiteral("Readme.txt"));

    // A leading dot does not hide a file from the list, and it sorts before the letters. Shout.LNG
    // is missing because the extension is compared with regard to case.
    EXPECT_EQ(Create_Lang_List(dir()), QStringList({".Hidden.lng", "English.lng", "OwnerOnly.lng"}));
}

TEST_F(LanguageFolder, EmptyOrMissingFolderGivesNoLanguage)
{
    EXPECT_TRUE(Create_Lang_List(dir()).isEmpty());
    EXPECT_TRUE(Create_Lang_List(file(QStringLiteral("missing"))).isEmpty());
}

TEST_F(LanguageFolder, FlagFallsBackToTheDefaultFlagThenToNone)
{
    // The steps build on each other: the folder first holds no picture, then the default one, then
    // the language's own, which must win although DefaultFlag.bmp is still there.
    EXPECT_TRUE(flagPicturePath(dir(), QStringLiteral("Italian")).isEmpty());
    test::writeFile(file(QStringLiteral("DefaultFlag.bmp")), "BM");
    EXPECT_EQ(flagPicturePath(dir(), QStringLiteral("Italian")), file(QStringLiteral("DefaultFlag.bmp")));
    test::writeFile(file(QStringLiteral("Italian.bmp")), "BM");
    EXPECT_EQ(flagPicturePath(dir(), QStringLiteral("Italian")), file(QStringLiteral("Italian.bmp")));
}

TEST(LanguageName, DropsTheExtension)
{
    EXPECT_EQ(languageDisplayName(QStringLiteral("English.lng")), "English");
    EXPECT_EQ(languageDisplayName(QStringLiteral(".lng")), "");
}

TEST(LanguagePages, SixLanguagesAPage)
{
    // Pages count from 1, while first is a list index from 0. With 13 languages, page 2 starts at
    // (2 - 1) * 6 = 6 and shows 6; page 3 starts at 12 and shows the one left.
    const struct {
        int count, page;
        int pages, first, shown;
        bool prev, next;
    } cases[] = {
        {0, 1, 0, 0, 0, false, true}, // no language: Next stays visible
        {1, 1, 1, 0, 1, false, false}, {6, 1, 1, 0, 6, false, false}, {7, 1, 2, 0, 6, false, true},
        {7, 2, 2, 6, 1, true, false},  {13, 2, 3, 6, 6, true, true},  {13, 3, 3, 12, 1, true, false},
    };
    for (const auto& c : cases) {
        const LanguagePage p = languagePage(c.count, c.page);
        SCOPED_TRACE(testing::Message() << c.count << " languages, page " << c.page);
        EXPECT_EQ(p.pages, c.pages);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.shown, c.shown);
        EXPECT_EQ(p.prevVisible, c.prev);
        EXPECT_EQ(p.nextVisible, c.next);
    }
    // The arguments are count, page and slot, with slots counted from 1. Slot 1 of page 2 is index
    // 6, the last of 7 languages; slot 2 would be index 7, so it gives -1.
    EXPECT_EQ(languageSlotPosition(7, 2, 1), 6);
    EXPECT_EQ(languageSlotPosition(7, 2, 2), -1);
    EXPECT_EQ(languageSlotPosition(7, 1, 6), 5);
    EXPECT_EQ(languageSlotPosition(0, 1, 1), -1);
}

} // namespace
} // namespace marvex::test
