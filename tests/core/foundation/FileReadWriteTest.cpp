// readWholeFile and writeFileAtomically: what is refused unread, the limits, the temporaries
// of the atomic write and what a failed write leaves.
#include "TestSupport.h"
#include "foundation/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace marvex::test {
namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The read on a thread of its own, so that a read that waits for ever fails the test instead
// of hanging it: nothing when it has not returned within 5 s.
std::optional<Result<QByteArray>> readWithin5s(const QString& path, ReadLimit limit)
{
    auto promise = std::make_shared<std::promise<Result<QByteArray>>>();
    std::future<Result<QByteArray>> done = promise->get_future();
    std::thread([promise, path, limit] { promise->set_value(readWholeFile(path, limit)); }).detach();
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return std::nullopt;
    return done.get();
}

// A UNIX socket bound at path; closed with the object (the name stays).
struct BoundSocket {
    explicit BoundSocket(const QString& path)
    {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    std::min<std::size_t>(name.size(), sizeof address.sun_path - 1));
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket() { ::close(fd); }
    int fd;
    bool bound;
};

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ReadWholeFile, RefusesWhatIsNoRegularFileWithoutWaitingOnIt)
{
    TempWorkspace ws;
    const QString folder = ws.path("ParGen.xml");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = ws.path("sdo.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A socket's path must be short; the workspace's may not be.
    QTemporaryDir shortDir(QStringLiteral("/tmp/mx-XXXXXX"));
    const QString socketPath = QDir(shortDir.path()).filePath(QStringLiteral("s.lng"));
    const BoundSocket socket(socketPath);
    ASSERT_TRUE(socket.bound);

    struct Case {
        QString path;
        Msg text;
    };
    const Case cases[] = {
        {folder, Msg::FileIsFolder},
        {fifo, Msg::FileIsPipe},
        {QStringLiteral("/dev/zero"), Msg::FileIsDevice},
        {socketPath, Msg::FileIsSocket},
    };
    for (const Case& c : cases) {
        const std::optional<Result<QByteArray>> read = readWithin5s(c.path, kXmlFileLimit);
        ASSERT_TRUE(read.has_value()) << c.path.toStdString() << " is still being read";
        ASSERT_FALSE(read->ok()) << c.path.toStdString();
        // The text comes from the table of the context, in its language.
        EXPECT_EQ(read->error(), ws.ctx->messages.msg(c.text).arg(native(c.path)));
    }
    ASSERT_TRUE(ws.ctx->messages.Load_Language_File(fixturePath(QStringLiteral("../languages/German.lng"))));
    const std::optional<Result<QByteArray>> german = readWithin5s(fifo, kXmlFileLimit);
    ASSERT_TRUE(german.has_value() && !german->ok());
    EXPECT_EQ(german->error(),
              native(fifo) + " ist eine benannte Pipe (FIFO), keine normale Datei; Marvex liest nicht daraus.");
}

TEST(ReadWholeFile, RefusesAFileLargerThanItsLimitUnread)
{
    TempWorkspace ws;
    const QString path = ws.path("bank.bin");
    const QString tooLarge = QStringLiteral("%1 is larger than 65536 bytes, the most Marvex reads from a file of this "
                                            "kind; it is not read.")
                                 .arg(native(path));
    // Sparse files: their length costs no disk, and a read of 2 GiB would fill the memory.
    for (const qint64 size : {qint64(65536), qint64(65537), (qint64(1) << 31) + 6}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size));
        file.close();
        const Result<QByteArray> read = readWholeFile(path, kDeviceImageLimit);
        if (size <= kDeviceImageLimit.bytes) {
            ASSERT_TRUE(read) << read.error().toStdString();
            EXPECT_EQ(read->size(), size);
        } else {
            ASSERT_FALSE(read) << size;
            EXPECT_EQ(read.error(), tooLarge) << size;
        }
    }
}

// A file of /proc tells the size 0 and holds more: what a file that grows while it is read
// looks like to the reader. Only limit + 1 bytes are read to find it too large.
TEST(ReadWholeFile, AFileThatGrowsPastItsLimitWhileReadIsRefused)
{
    const QString path = QStringLiteral("/proc/self/status");
    ASSERT_EQ(QFileInfo(path).size(), 0);
    const Result<QByteArray> whole = readWholeFile(path, kXmlFileLimit);
    ASSERT_TRUE(whole) << whole.error().toStdString();
    EXPECT_TRUE(whole->startsWith("Name:")) << whole->left(20).toStdString();
    const Result<QByteArray> cut = readWholeFile(path, ReadLimit{16});
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().contains(" 16 bytes")) << cut.error().toStdString();
}

TEST(WriteFileAtomically, RemovesOnlyItsOwnLeftTemporariesOfThatFile)
{
    TempWorkspace ws;
    const QString folder = ws.path("bin");
    const QStringList others = {
        QStringLiteral(".bank.bin.marvex-Q1w2E.tmp"),  // five characters
        QStringLiteral(".bank.bin.marvex-Q1_2E3.tmp"), // not a letter or digit
        QStringLiteral(".bank.bin.marvex-Q1w2E3.tmp.old"),
        QStringLiteral("bank.bin.Q1w2E3"),              // another program's naming
        QStringLiteral(".bank.bin2.marvex-Q1w2E3.tmp"), // a temporary of another file
        QStringLiteral(".sdo.xml.marvex-Q1w2E3.tmp"),
        QStringLiteral(".bank.bin.marvex-Held00.tmp"), // a live writer's
    };
    const QString left = QStringLiteral(".bank.bin.marvex-Q1w2E3.tmp");
    for (const QString& name : others + QStringList{left})
        writeFile(QDir(folder).filePath(name), "left");
    // A writer holds its temporary locked until it is renamed.
    const int held = ::open(QFile::encodeName(QDir(folder).filePath(others.last())).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const QString bank = QDir(folder).filePath(QStringLiteral("bank.bin"));
    ASSERT_TRUE(writeFileAtomically(bank, "image"));
    ::close(held);
    EXPECT_EQ(readFile(bank), "image");
    QStringList expected = others + QStringList{QStringLiteral("bank.bin")};
    expected.sort();
    EXPECT_EQ(folderEntries(folder), expected);
}

TEST(WriteFileAtomically, KeepsPermissionsAndLinksAndRefusesWhatItMustNotReplace)
{
    TempWorkspace ws;
    const QString folder = ws.path();

    const QString kept = ws.path("ParGen.xml");
    writeFile(kept, "old");
    ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(writeFileAtomically(kept, "new"));
    EXPECT_EQ(QFile::permissions(kept),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);

    // A link stays a link; the file it names is replaced.
    const QString real = ws.path("real.xml");
    const QString link = ws.path("link.xml");
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(writeFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");

    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    const QString readOnly = ws.path("Marvex.xml");
    writeFile(readOnly, "old");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
    const QString aFolder = ws.path("sdo.xml");
    ASSERT_TRUE(QDir().mkpath(aFolder));
    const QString fifo = ws.path("pipe.gsd");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Case cases[] = {
        {"read-only file", readOnly, "Permission denied"},
        {"folder", aFolder, "Is a directory"},
        {"FIFO", fifo, "not a regular file"},
        {"missing folder", ws.path("missing/bank.bin"), "No such file or directory"},
    };
    const QStringList before = folderEntries(folder);
    for (const Case& c : cases) {
        if (::geteuid() == 0 && c.path == readOnly)
            continue; // root writes whatever the permissions say
        const Result<> written = writeFileAtomically(c.path, "new");
        ASSERT_FALSE(written) << c.name;
        EXPECT_EQ(written.error(), native(c.path) + ": " + c.reason) << c.name;
    }
    EXPECT_EQ(readFile(readOnly), "old");
    EXPECT_EQ(folderEntries(folder), before);
}

// A write cut short (here by the file-size limit, as by a full disk) leaves the old file and
// no temporary.
TEST(WriteFileAtomically, AWriteCutShortLeavesTheOldFileAndNoTemporary)
{
    TempWorkspace ws;
    const QString path = ws.path("sdo.xml");
    writeFile(path, "old");
    const QStringList before = folderEntries(ws.path());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t{64} * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result<> written = writeFileAtomically(path, QByteArray(qsizetype{1024} * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), native(path) + ": File too large");
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folderEntries(ws.path()), before);
}

} // namespace
} // namespace marvex::test
