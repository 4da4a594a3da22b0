// Duplicating, renaming and deleting configurations, and the archive that hands one over.
#include "TestSupport.h"
#include "core/shell/ConfigurationArchive.h"
#include "core/shell/Configurations.h"
#include "core/shell/ZipFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>
#include <gtest/gtest.h>

using namespace marvex;

namespace {

// Every file and folder under root with its bytes (a folder with none), by relative path.
QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> files;
    // Hidden entries have to be asked for, else .notes would be missing from both sides of a
    // comparison and its loss would go unseen.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const bool folder = QFileInfo(path).isDir();
        // The slash at the end tells an empty folder from an empty file, as both have no bytes. A
        // file that cannot be opened also counts as empty.
        files.insert(QDir(root).relativeFilePath(path) + (folder ? "/" : ""),
                     folder || !file.open(QIODevice::ReadOnly) ? QByteArray() : file.readAll());
    }
    return files;
}

// A configuration with files of every kind the folder holds.
QString fillConfiguration(test::TempWorkspace& ws, const QString& name)
{
    QString folder = ws.makeConfiguration(name);
    // The CRLF line ends would change if any step handled the file as text.
    test::writeFile(folder + "/ParGen.xml",
                    "<?xml version=\"1.0\"?>\r\n<ParGen><Device_Type>1</Device_Type></ParGen>\r\n");
    test::writeFile(folder + "/sdo.xml", QByteArray(20000, 'x') + "\n");
    QByteArray image;
    // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once, zero
    // included; 4096 bytes make 16 such runs. For example, byte 37 is 259 % 256 = 3.
    for (int i = 0; i < 4096; ++i)
        image.append(char(i * 7 % 256));
    test::writeFile(folder + "/bin/bank.bin", image);
    // Hidden and empty at once; the next file has a letter outside ASCII in its name.
    test::writeFile(folder + "/.notes", "");
    test::writeFile(folder + "/Schr\u00e4nke.csv", "a;b\r\n");
    // No file path implies this folder, so it survives only if folders are handled as entries of
    // their own.
    QDir().mkpath(folder + "/empty");
    return folder;
}

QByteArray manifestFor(const QString& name)
{
    // Three lines: the kind, the version and the name. The refusal tests leave out the first or
    // put a path in the last to get a manifest that is not accepted.
    return QByteArray(kArchiveKind) + "\nVersion: 1\nConfiguration: " + name.toUtf8() + "\n";
}

// The central directory's uncompressed size of entry number index, replaced by size.
QByteArray withDeclaredSize(QByteArray zip, int index, quint32 size)
{
    // Starting at -1 lets the first search begin at byte 0. The loop runs index + 1 times, so
    // index 0 stops at the first central directory record; the archive must have at least that
    // many entries.
    qsizetype at = -1;
    for (int i = 0; i <= index; ++i)
        at = zip.indexOf(QByteArray("PK\x01\x02", 4), at + 1);
    // The size is at offset 24 of the record, lowest byte first: 100 becomes 64 00 00 00 in hex.
    // Local headers and data stay as they were, so only the declared size is untrue.
    for (int b = 0; b < 4; ++b)
        zip[at + 24 + b] = char((size >> (8 * b)) & 0xff);
    return zip;
}

} // namespace

TEST(ConfigurationArchive, RoundTripKeepsEveryFileByteForByte)
{
    test::TempWorkspace ws;
    const QString folder = fillConfiguration(ws, "Line 1");
    // An even second, because zip times count in steps of two; an odd one could not come back
    // equal.
    const QDateTime changed(QDate(2024, 3, 5), QTime(10, 20, 30));
    {
        // Setting the time needs an open file. The block closes it again before the archive is
        // made.
        QFile sdo(folder + "/sdo.xml");
        ASSERT_TRUE(sdo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(sdo.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    const QString zip = ws.path("Line 1.zip");
    const auto written = archiveConfiguration(ws.ctx->workspace, "Line 1", zip, test::english());
    ASSERT_TRUE(written) << written.error().text.toStdString();

    // Under its own name when that is free, else the first free NAME (n); a name given and
    // taken is refused.
    QDir(folder).rename(folder, ws.ctx->workspace.configurationFolder("Line 1 kept"));
    auto added = unarchiveConfiguration(ws.ctx->workspace, zip, {}, NameTaken::FirstFreeName, test::english());
    ASSERT_TRUE(added) << added.error().text.toStdString();
    EXPECT_EQ(*added, "Line 1");
    const auto original = tree(ws.ctx->workspace.configurationFolder("Line 1 kept"));
    EXPECT_EQ(tree(ws.ctx->workspace.configurationFolder("Line 1")), original);
    // Two trees that both missed something would still be equal, so this and the next check make
    // sure the original really holds the image and the empty folder.
    EXPECT_EQ(original.value("bin/bank.bin").size(), 4096);
    EXPECT_TRUE(original.contains("empty/"));
    // The times of the files come along (to the two seconds a zip keeps), so the last change
    // shown stays that of the configuration.
    EXPECT_EQ(QFileInfo(ws.ctx->workspace.configurationFolder("Line 1") + "/sdo.xml").lastModified(), changed);

    added = unarchiveConfiguration(ws.ctx->workspace, zip, {}, NameTaken::FirstFreeName, test::english());
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, "Line 1 (2)");
    EXPECT_EQ(tree(ws.ctx->workspace.configurationFolder("Line 1 (2)")), original);
    added = unarchiveConfiguration(ws.ctx->workspace, zip, "Line 1 kept", NameTaken::Refuse, test::english());
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().text.endsWith(test::english().msg(Msg::NameFolderExists)));

    EXPECT_EQ(QDir(ws.ctx->workspace.projects()).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot).size(), 3)
        << "no temporary folder is left";
    // One that a killed import left is no configuration.
    QDir().mkpath(ws.ctx->workspace.projects() + "/.marvex-assembly-Ab12Cd");
    EXPECT_EQ(listConfigurations(ws.ctx->workspace), QStringList({"Line 1", "Line 1 (2)", "Line 1 kept"}));
}

TEST(ConfigurationArchive, RefusesHostileArchivesWritingNothing)
{
    test::TempWorkspace ws;
    ws.makeConfiguration("Here");
    const QByteArray manifest = manifestFor("Line");
    // Puts the manifest in front as entry 0. In good that makes "Line/" entry 1 and "Line/sdo.xml"
    // entry 2, the indices withDeclaredSize is given below.
    auto zipOf = [&](std::vector<ZipEntry> entries) {
        entries.insert(entries.begin(), ZipEntry{kArchiveManifest, manifest, {}, false});
        return writeZip(entries);
    };
    // The last field marks the entry as a symbolic link, and its data is then the target.
    ZipEntry link{"Line/ParGen.xml", "/etc/passwd", {}, true};
    const QByteArray good = zipOf({{"Line/", {}, {}, false}, {"Line/sdo.xml", QByteArray(3000, 'a'), {}, false}});
    QByteArray flipped = good;
    // The first match is the name in the local header. The name is 12 bytes long and the data
    // follows it, so + 13 is the second data byte; one changed bit is enough.
    flipped[flipped.indexOf("Line/sdo.xml") + 13] ^= 1; // inside the deflated data
    struct Case {
        const char* what;
        QByteArray zip;
        Msg reason;
    };
    // Each archive has one fault, so the reason is definite. The two halves of kArchiveBytes plus
    // one exceed the bound by a single byte while neither does alone; this needs an even
    // kArchiveBytes, and one whose value plus one fits 32 bits. The entry declared as 100 bytes
    // passes the bound but inflates to 3000, so the declared size has to be held against the real
    // one as well.
    const Case cases[] = {
        {"a part ..", zipOf({{"Line/../evil.txt", "x", {}, false}}), Msg::ArchiveBadPath},
        {"a part .. to the top", zipOf({{"../Line/x", "x", {}, false}}), Msg::ArchiveBadPath},
        {"an absolute path", zipOf({{"/tmp/Line/x", "x", {}, false}}), Msg::ArchiveBadPath},
        {"a drive", zipOf({{"C:/Line/x", "x", {}, false}}), Msg::ArchiveBadPath},
        {"a backslash", zipOf({{"Line\\..\\x", "x", {}, false}}), Msg::ArchiveBadPath},
        {"another folder", zipOf({{"Line/a", "x", {}, false}, {"Other/b", "x", {}, false}}), Msg::ArchiveOutside},
        {"a file at the top", zipOf({{"ParGen.xml", "x", {}, false}}), Msg::ArchiveOutside},
        {"a symbolic link", zipOf({link}), Msg::ArchiveLink},
        {"no manifest", writeZip({{"Line/a", "x", {}, false}}), Msg::ArchiveNoManifest},
        {"a foreign manifest", writeZip({{kArchiveManifest, "Version: 1\nConfiguration: Line\n", {}, false}}),
         Msg::ArchiveForeignManifest},
        {"a manifest naming a path", writeZip({{kArchiveManifest, manifestFor("../x"), {}, false}}),
         Msg::ArchiveForeignManifest},
        {"an entry declared beyond the bound", withDeclaredSize(good, 2, quint32(kArchiveBytes + 1)),
         Msg::ArchiveTooLarge},
        {"entries beyond the bound together",
         withDeclaredSize(withDeclaredSize(good, 1, quint32(kArchiveBytes / 2)), 2, quint32(kArchiveBytes / 2 + 1)),
         Msg::ArchiveTooLarge},
        {"an entry inflating beyond its declared size", withDeclaredSize(good, 2, 100), Msg::ArchiveDamaged},
        {"damaged data", flipped, Msg::ArchiveDamaged},
        {"two entries of one name", zipOf({{"Line/a", "x", {}, false}, {"Line/a", "y", {}, false}}),
         Msg::ArchiveDuplicate},
        {"no zip", "<ParGen/>", Msg::ArchiveNotAZip},
        {"a cut zip", good.left(good.size() - 30), Msg::ArchiveNotAZip},
    };
    const QString file = ws.path("in.zip");
    // Were the base archive refused itself, the cases built from it could fail for the wrong
    // reason.
    test::writeFile(file, good);
    ASSERT_TRUE(unarchiveConfiguration(ws.ctx->workspace, file, {}, NameTaken::Refuse, test::english()))
        << "the fixture itself is accepted";
    // Clears away the accepted import, so that the listing taken next is the state each refusal
    // must leave.
    QDir(ws.ctx->workspace.configurationFolder("Line")).removeRecursively();
    const QStringList before =
        QDir(ws.ctx->workspace.projects()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        test::writeFile(file, c.zip);
        // FirstFreeName rules out a taken name as the cause of a refusal.
        const auto added =
            unarchiveConfiguration(ws.ctx->workspace, file, {}, NameTaken::FirstFreeName, test::english());
        ASSERT_FALSE(added) << c.what;
        // Keeps the part of the message in front of its placeholder, as the filled-in text differs
        // by case. A message that began with %1 would leave an empty text here, which any error
        // contains.
        const QString reason = test::english().msg(c.reason).section("%1", 0, 0);
        EXPECT_TRUE(added.error().text.contains(reason)) << c.what << ": " << added.error().text.toStdString();
        // Files and hidden entries are listed too, so a stray file or a temporary folder left by a
        // refused import shows up.
        EXPECT_EQ(QDir(ws.ctx->workspace.projects()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  before)
            << c.what;
    }
}

TEST(ConfigurationArchive, RefusesAConfigurationHoldingALink)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes a shortcut file on Windows, not a link";
#endif
    test::TempWorkspace ws;
    const QString folder = ws.makeConfiguration("Linked");
    // The link leads out of the configuration to the test's own top folder; following it would
    // bring in files that are not part of the configuration.
    ASSERT_TRUE(QFile::link(ws.path(), folder + "/outside"));
    const QString zip = ws.path("out.zip");
    const auto written = archiveConfiguration(ws.ctx->workspace, "Linked", zip, test::english());
    ASSERT_FALSE(written);
    // A refusal must not leave a half-written archive at the target.
    EXPECT_FALSE(QFileInfo::exists(zip));
    // Duplicating copies the same folder and has to refuse the link too; the listing after it
    // shows that no partial "Copy" remains.
    EXPECT_FALSE(duplicateConfiguration(ws.ctx->workspace, "Linked", "Copy", test::english()));
    EXPECT_EQ(listConfigurations(ws.ctx->workspace), QStringList{"Linked"});
}

TEST(ManageConfigurations, DuplicateRenameDelete)
{
    test::TempWorkspace ws;
    const QString folder = fillConfiguration(ws, "Press");
    const auto original = tree(folder);
    const Workspace& w = ws.ctx->workspace;
    const MessageTable& en = test::english();

    ASSERT_TRUE(duplicateConfiguration(w, "Press", "Press copy", en));
    EXPECT_EQ(tree(w.configurationFolder("Press copy")), original);
    // Duplicating and renaming share these rows, as both must check the names alike and give the
    // same text.
    struct Refusal {
        QString from, to;
        QString text;
    };
    // An empty new name has a message of its own, apart from one with a character that is not
    // allowed. The old name is checked as well: ".." must be refused as no configuration, not
    // followed to the parent folder.
    const Refusal refusals[] = {
        {"Press", "Press copy", en.msg(Msg::NameFolderExists)},
        {"Press", "a/b", en.msg(Msg::NameNotValid)},
        {"Press", "", en.msg(Msg::NameEmpty)},
        {"Missing", "New", en.msg(Msg::ProjectNotValid) + ": Missing"},
        {"..", "New", en.msg(Msg::ProjectNotValid) + ": .."},
    };
    for (const Refusal& r : refusals) {
        const auto copied = duplicateConfiguration(w, r.from, r.to, en);
        ASSERT_FALSE(copied) << r.to.toStdString();
        EXPECT_EQ(copied.error().text, r.text);
        EXPECT_EQ(copied.error().kind, ErrorKind::InputRefused);
        const auto renamed = renameConfiguration(w, r.from, r.to, en);
        ASSERT_FALSE(renamed);
        EXPECT_EQ(renamed.error().text, r.text);
    }

    ASSERT_TRUE(renameConfiguration(w, "Press copy", "Kiln", en));
    // Where file names ignore case, "KILN" already seems to exist, as the folder being renamed.
    // The check for a taken name has to let this one through.
    ASSERT_TRUE(renameConfiguration(w, "Kiln", "KILN", en)) << "a change of letter case only";
    EXPECT_EQ(tree(w.configurationFolder("KILN")), original);

    ASSERT_TRUE(deleteConfiguration(w, "KILN", DeleteMode::ForGood, en));
    // The folder is gone by now, and deleting what is not there has to be reported as a failure.
    EXPECT_FALSE(deleteConfiguration(w, "KILN", DeleteMode::ForGood, en));
    // "Press" is still there under its name, so none of the refused renames above touched it.
    EXPECT_EQ(listConfigurations(w), QStringList{"Press"});
}

TEST(ManageConfigurations, DeleteMovesToTheTrash)
{
    if (test::runningUnderWine())
        GTEST_SKIP() << "Wine's trash is that of its Unix home";
    test::TempWorkspace ws;
    // The trash of the tests' own data folder, on the file system of the workspace.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(ws.path("data"));
    // Must be set before the deletion, which looks up the trash through this variable.
    qputenv("XDG_DATA_HOME", ws.path("data").toUtf8());
    ws.makeConfiguration("Old");
    test::writeFile(ws.ctx->workspace.configurationFolder("Old") + "/sdo.xml", "<sdo/>");
    // The outcome is only kept here and asserted after the variable is restored, since a failed
    // ASSERT leaves the test at once and would pass the changed folder on to later tests.
    const auto deleted = deleteConfiguration(ws.ctx->workspace, "Old", DeleteMode::ToTrash, test::english());
    // qgetenv gives a null array for a variable that was not set, as distinct from an empty one,
    // so an unset variable is unset again.
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    ASSERT_TRUE(deleted) << deleted.error().error.text.toStdString();
    EXPECT_TRUE(listConfigurations(ws.ctx->workspace).isEmpty());
    // The system puts it in the trash of the data folder when that lies on the workspace's file
    // system, else in one at the top of that file system.
    if (QStorageInfo(ws.path()) == QStorageInfo(QDir::homePath())) {
        // The trash keeps what was deleted in its files folder under the old name, so the
        // configuration must be there whole, with its sdo.xml inside.
        EXPECT_TRUE(QFileInfo::exists(ws.path("data/Trash/files/Old/sdo.xml")));
    }
}
