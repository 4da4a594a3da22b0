// Keeping an unreadable file: each copy takes the first free name, and nothing that holds a
// name already (an earlier copy, a folder, a link) is ever replaced or written through.
#include "TestSupport.h"
#include "foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace marvex;

namespace {

struct Folder {
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QStringList entries() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    QString file = path(QStringLiteral("ParGen.xml"));
};

} // namespace

TEST(KeptCopy, EachCopyTakesTheFirstFreeNumberAndEarlierCopiesStay)
{
    Folder f;
    const char* contents[] = {"<first", "<second", "<third", "<fourth"};
    const char* expectedNames[] = {"ParGen.xml.bad", "ParGen.xml.bad.1", "ParGen.xml.bad.2", "ParGen.xml.bad.1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (i == 3) { // a copy moved away leaves its name free for the next one
            ASSERT_TRUE(QFile::remove(f.path("ParGen.xml.bad.1")));
        }
        test::writeFile(f.file, contents[i]);
        EXPECT_EQ(firstFreeBadCopyPath(f.file), f.path(expectedNames[i]));
        const Expected<QString, BadCopyFailure> kept = copyAsBad(f.file, kXmlFileLimit);
        ASSERT_TRUE(kept) << kept.error().reason.toStdString();
        EXPECT_EQ(*kept, f.path(expectedNames[i]));
        EXPECT_EQ(test::readFile(*kept), contents[i]);
    }
    EXPECT_EQ(test::readFile(f.path("ParGen.xml.bad")), "<first");
    EXPECT_EQ(test::readFile(f.path("ParGen.xml.bad.2")), "<third");
    EXPECT_EQ(f.entries(), QStringList({"ParGen.xml", "ParGen.xml.bad", "ParGen.xml.bad.1", "ParGen.xml.bad.2"}))
        << "no temporary file is left";
}

// Whatever holds the first name is passed over untouched: a link that leads nowhere is not
// followed either, so its target is never created.
TEST(KeptCopy, WhateverHoldsANameIsPassedOver)
{
    enum Holder { ReadOnlyFile, SubFolder, LinkToNowhere };
#ifdef Q_OS_WIN
    // QFile::link makes a shortcut file (.lnk) on Windows, not a link the file system follows.
    const Holder holders[] = {ReadOnlyFile, SubFolder};
#else
    const Holder holders[] = {ReadOnlyFile, SubFolder, LinkToNowhere};
#endif
    for (const Holder holder : holders) {
        SCOPED_TRACE(int(holder));
        Folder f;
        test::writeFile(f.file, "<broken");
        const QString bad = f.path("ParGen.xml.bad");
        const QString target = f.path("elsewhere");
        switch (holder) {
        case ReadOnlyFile:
            test::writeFile(bad, "earlier");
            QFile::setPermissions(bad, QFileDevice::ReadOwner);
            break;
        case SubFolder: QDir().mkdir(bad); break;
        case LinkToNowhere: ASSERT_TRUE(QFile::link(target, bad)); break;
        }
        const Expected<QString, BadCopyFailure> kept = copyAsBad(f.file, kXmlFileLimit);
        ASSERT_TRUE(kept) << kept.error().reason.toStdString();
        EXPECT_EQ(*kept, f.path("ParGen.xml.bad.1"));
        EXPECT_EQ(test::readFile(*kept), "<broken");
        if (holder == ReadOnlyFile) {
            EXPECT_EQ(test::readFile(bad), "earlier");
        }
        EXPECT_EQ(QFileInfo(bad).isDir(), holder == SubFolder);
        EXPECT_EQ(QFileInfo(bad).isSymLink(), holder == LinkToNowhere);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST(KeptCopy, FailuresNameTheCopyOrTheTakenNamesAndLeaveNothingBehind)
{
    // Every name taken: nothing to try.
    Folder full;
    test::writeFile(full.file, "<broken");
    test::takeEveryKeptCopyName(full.file);
    EXPECT_EQ(badCopyPath(full.file, kLastBadCopy), full.path("ParGen.xml.bad.99"));
    EXPECT_TRUE(firstFreeBadCopyPath(full.file).isEmpty());
    const QStringList before = full.entries();
    const Expected<QString, BadCopyFailure> none = copyAsBad(full.file, kXmlFileLimit);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().copyPath.isEmpty());
    EXPECT_EQ(full.entries(), before);
    EXPECT_EQ(test::readFile(full.path("ParGen.xml.bad.99")), "an earlier copy");

    // A file that cannot be read at all: the copy it was to take, and the system's reason.
    Folder unreadable;
    QDir().mkdir(unreadable.file);
    const Expected<QString, BadCopyFailure> failed = copyAsBad(unreadable.file, kXmlFileLimit);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().copyPath, unreadable.path("ParGen.xml.bad"));
    EXPECT_FALSE(failed.error().reason.isEmpty());
    EXPECT_EQ(unreadable.entries(), QStringList{"ParGen.xml"});
}
