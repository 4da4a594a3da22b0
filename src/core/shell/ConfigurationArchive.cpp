/*
 * Packs a configuration's folder with a manifest into one zip file, and turns such a file back
 * into a folder in PROJECTS. Export collects the folder as entries in memory, puts the manifest in
 * front and writes the result in one go. Import reads the zip within the bounds, checks the
 * entries, settles the name, unpacks into a temporary folder and renames that into place. The
 * order matters: unpack joins entry names to a path without looking at them, so checkEntries must
 * have accepted them before. The helpers return a plain reason, which the two public functions
 * wrap into an Error.
 */
#include "core/shell/ConfigurationArchive.h"

#include "core/lang/MessageTable.h"
#include "core/shell/Configurations.h"
#include "core/shell/ZipFile.h"
#include "foundation/ProductIdentity.h"
#include "foundation/Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

namespace marvex {

namespace {

constexpr ZipBounds kBounds{kArchiveBytes, kArchiveBytes, kArchiveEntries};
// Numbering starts at 2, so up to 98 numbered names are tried after the plain one.
constexpr int kLastFreeName = 99;

QString manifestName()
{
    return QString::fromLatin1(kArchiveManifest);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Whether every part of the '/'-separated path can name a file or folder of its own on every
// file system: not empty, not "." or "..", no character Windows forbids.
bool plainRelativePath(const QString& path)
{
    // The one slash that marks a folder is taken off first: "Demo/bin/" is checked as "Demo/bin",
    // while "Demo//" keeps an empty part and is refused. A leading slash leaves an empty first
    // part, so absolute paths are refused too.
    const QString body = path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    if (body.isEmpty())
        return false;
    for (const QString& part : body.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        for (const QChar c : part) {
            if (c.unicode() < 32 || QStringLiteral("\\<>:\"|?*").contains(c))
                return false;
        }
    }
    return true;
}

// The files and folders of the configuration's folder as entries under name/, in order.
Expected<std::vector<ZipEntry>, QString> entriesOf(const QString& folder, const QString& name,
                                                   const MessageTable& messages)
{
    std::vector<ZipEntry> entries;
    // The folder itself is the first entry, so a configuration with nothing in it still has one.
    // Folder entries carry no data and end in a slash.
    entries.push_back({name + QLatin1Char('/'), {}, QFileInfo(folder).lastModified(), false});
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    // Sorting makes the order independent of the file system, and puts a folder before its
    // contents, as its path is the beginning of theirs.
    paths.sort();
    qint64 total = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // The link is asked for first because isDir() and isFile() follow links and would answer
        // for the target. One such entry refuses the whole export.
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            return fail(messages.msg(Msg::ConfNotRegular).arg(shown(path)));
        const QString entryName = name + QLatin1Char('/') + QDir(folder).relativeFilePath(path);
        if (info.isDir()) {
            entries.push_back({entryName + QLatin1Char('/'), {}, info.lastModified(), false});
            continue;
        }
        Result<QByteArray> bytes = readWholeFile(path, ReadLimit{kArchiveBytes});
        if (!bytes)
            return fail(bytes.error());
        // The sum is bounded as well as the single file: of two files of 40 MiB, each below the 64
        // MiB of kArchiveBytes, the second brings the total to 80 MiB and is refused under its own
        // path.
        total += bytes->size();
        if (total > kArchiveBytes || qsizetype(entries.size()) >= kArchiveEntries)
            return fail(messages.msg(Msg::ArchiveTooLarge)
                            .arg(shown(path))
                            .arg(kArchiveBytes / (qint64{1024} * 1024))
                            .arg(kArchiveEntries));
        entries.push_back({entryName, std::move(*bytes), info.lastModified(), false});
    }
    return entries;
}

QString zipFaultText(const ZipFault& fault, const MessageTable& messages)
{
    switch (fault.kind) {
    case ZipFault::NotAZip: return messages.msg(Msg::ArchiveNotAZip);
    case ZipFault::Unsupported: return messages.msg(Msg::ArchiveUnsupported).arg(fault.entry);
    case ZipFault::Damaged: return messages.msg(Msg::ArchiveDamaged).arg(fault.entry);
    case ZipFault::TooLarge:
        return messages.msg(Msg::ArchiveTooLarge)
            .arg(fault.entry)
            .arg(kArchiveBytes / (qint64{1024} * 1024))
            .arg(kArchiveEntries);
    case ZipFault::Duplicate: return messages.msg(Msg::ArchiveDuplicate).arg(fault.entry);
    }
    // Reached only for a kind the switch does not list, so that every path returns a text.
    return messages.msg(Msg::ArchiveNotAZip);
}

// The configuration the manifest names; nothing when it is no manifest of an archive.
std::optional<QString> manifestConfiguration(const QByteArray& manifest)
{
    QStringList lines = QString::fromUtf8(manifest).split(QLatin1Char('\n'));
    // Lines may end in "\r\n" as well as "\n", so a manifest saved again by a Windows editor still
    // matches.
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The kind must be the whole first line. The Version line is not looked at, so an archive
    // written by another version is accepted as long as the kind is the same.
    if (lines.value(0) != QLatin1String(kArchiveKind))
        return std::nullopt;
    const QString key = QStringLiteral("Configuration: ");
    for (const QString& line : lines) {
        if (line.startsWith(key)) {
            const QString name = line.mid(key.size());
            // The name must be a single folder: "a/b" is a plain relative path but is turned down
            // for its slash. A line that fails is passed over and the search goes on, so the first
            // acceptable name counts.
            if (plainRelativePath(name) && !name.contains(QLatin1Char('/')))
                return name;
        }
    }
    return std::nullopt;
}

// The entries checked as the header says; the reason of the first that is refused.
Expected<QString, QString> checkEntries(const std::vector<ZipEntry>& entries, const MessageTable& messages)
{
    const auto manifest =
        std::find_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.name == manifestName(); });
    if (manifest == entries.end())
        return fail(messages.msg(Msg::ArchiveNoManifest).arg(manifestName()));
    const std::optional<QString> folder = manifestConfiguration(manifest->data);
    if (!folder)
        return fail(messages.msg(Msg::ArchiveForeignManifest).arg(manifestName()));
    for (const ZipEntry& e : entries) {
        // The manifest lies beside the folder and would fail the test for entries outside it.
        if (e.name == manifestName())
            continue;
        if (!plainRelativePath(e.name))
            return fail(messages.msg(Msg::ArchiveBadPath).arg(e.name));
        if (e.symlink)
            return fail(messages.msg(Msg::ArchiveLink).arg(e.name));
        // With the folder "Demo", "Other/sdo.xml" is refused for its first part, and a file called
        // just "Demo" because it would take the place of the folder; the folder entry "Demo/"
        // passes.
        if (e.name.section(QLatin1Char('/'), 0, 0) != *folder || (!e.isFolder() && !e.name.contains(QLatin1Char('/'))))
            return fail(messages.msg(Msg::ArchiveOutside).arg(e.name, *folder));
    }
    return *folder;
}

// Writes the entries of folder/ into root, setting the times the archive holds.
Expected<void, QString> unpack(const std::vector<ZipEntry>& entries, const QString& folder, const QString& root)
{
    // Made even when no entry follows, so that the caller has a folder to rename.
    if (!QDir().mkpath(root))
        return fail(shown(root));
    const QString prefix = folder + QLatin1Char('/');
    for (const ZipEntry& e : entries) {
        if (!e.name.startsWith(prefix))
            continue;
        // With the prefix "Demo/", the entry "Demo/bin/bank.bin" becomes root/bin/bank.bin; the
        // archive's own folder name is dropped, which lets the import take another name.
        const QString path = root + QLatin1Char('/') + e.name.mid(prefix.size());
        if (e.isFolder()) {
            if (!QDir().mkpath(path))
                return fail(shown(path));
            continue;
        }
        // A zip need not hold entries for its folders, nor hold them before their files, so the
        // parent is made for each file; mkpath accepts one that exists.
        if (!QDir().mkpath(QFileInfo(path).path()))
            return fail(shown(QFileInfo(path).path()));
        QFile file(path);
        // NewOnly fails on an existing file, so entries such as "A.txt" and "a.txt" stop the
        // import on a file system that ignores case, where the second would otherwise replace the
        // first. The flush brings out write errors, such as a full disk, while they can still be
        // reported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(e.data) != e.data.size()
            || !file.flush())
            return fail(shown(path) + QStringLiteral(": ") + file.errorString());
        // The file must still be open here and its bytes already flushed, since a write at closing
        // would set a new time.
        if (e.modified.isValid())
            file.setFileTime(e.modified, QFileDevice::FileModificationTime);
    }
    return {};
}

} // namespace

Expected<void, Error> archiveConfiguration(const Workspace& workspace, const QString& name, const QString& file,
                                           const MessageTable& messages)
{
    if (!isExistingConfiguration(workspace, name))
        return fail(Error{ErrorKind::InputRefused, messages.msg(Msg::ProjectNotValid) + QStringLiteral(": ") + name});
    Expected<std::vector<ZipEntry>, QString> entries = entriesOf(workspace.configurationFolder(name), name, messages);
    if (!entries)
        return fail(
            Error{ErrorKind::InputRefused, messages.msg(Msg::ArchiveNotWritten).arg(shown(file), entries.error())});
    // The layout has to match what manifestConfiguration reads: the kind alone on the first line,
    // and the name after "Configuration: " on a line of its own.
    const QString manifest = QString::fromLatin1(kArchiveKind) + QStringLiteral("\nVersion: ")
                             + QString::fromUtf8(ProductIdentity::kVersion) + QStringLiteral("\nConfiguration: ") + name
                             + QLatin1Char('\n');
    entries->insert(entries->begin(), ZipEntry{manifestName(), manifest.toUtf8(), QDateTime::currentDateTime(), false});
    if (const Result<> written = writeFileAtomically(file, writeZip(*entries)); !written)
        return fail(
            Error{ErrorKind::FileUnwritable, messages.msg(Msg::ArchiveNotWritten).arg(shown(file), written.error())});
    return {};
}

Expected<QString, Error> unarchiveConfiguration(const Workspace& workspace, const QString& file, const QString& name,
                                                NameTaken taken, const MessageTable& messages)
{
    auto refused = [&](ErrorKind kind, const QString& reason) {
        return Error{kind, messages.msg(Msg::ArchiveNotImported).arg(shown(file), reason)};
    };
    const Result<QByteArray> bytes = readWholeFile(file, ReadLimit{kArchiveBytes});
    if (!bytes)
        return fail(Error{ErrorKind::FileUnreadable, bytes.error()});
    const Expected<std::vector<ZipEntry>, ZipFault> entries = readZip(*bytes, kBounds);
    if (!entries)
        return fail(refused(ErrorKind::InputRefused, zipFaultText(entries.error(), messages)));
    const Expected<QString, QString> folder = checkEntries(*entries, messages);
    if (!folder)
        return fail(refused(ErrorKind::InputRefused, folder.error()));

    const QString wanted = name.isEmpty() ? *folder : name;
    QString target = wanted;
    Expected<QString, Msg> checked = checkNewConfigurationName(workspace, target);
    // Only a taken name is worth a number; other refusals, such as a forbidden character, end the
    // loop at once. The number is always added to wanted, not to the last attempt: with "Demo" and
    // "Demo (2)" present, n = 3 gives "Demo (3)".
    for (int n = 2; !checked && checked.error() == Msg::NameFolderExists && taken == NameTaken::FirstFreeName; ++n) {
        if (n > kLastFreeName)
            return fail(refused(ErrorKind::InputRefused, messages.msg(Msg::ArchiveNoFreeName).arg(wanted)));
        target = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
        checked = checkNewConfigurationName(workspace, target);
    }
    if (!checked)
        return fail(refused(ErrorKind::InputRefused, messages.msg(checked.error())));

    QTemporaryDir assembly(assemblyFolderTemplate(workspace));
    if (!assembly.isValid())
        return fail(refused(ErrorKind::FileUnwritable, assembly.errorString()));
    // A folder inside the temporary one is filled and moved, not the temporary one itself:
    // QTemporaryDir removes its own folder on leaving the function, and with it whatever a failure
    // left behind.
    const QString staged = assembly.filePath(QStringLiteral("unpacked"));
    if (const Expected<void, QString> unpacked = unpack(*entries, *folder, staged); !unpacked)
        return fail(refused(ErrorKind::FileUnwritable, unpacked.error()));
    // On success checked holds the folder's path and target its name, so the rename uses the one
    // and the caller receives the other.
    if (!QDir().rename(staged, *checked))
        return fail(refused(ErrorKind::FileUnwritable, shown(*checked)));
    return target;
}

} // namespace marvex
