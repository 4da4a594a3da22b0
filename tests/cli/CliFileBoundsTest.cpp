// marvex-cli on inputs it must not read whole: what is no regular file, a file longer than
// any of its kind, and request lists of a million rows.
#include "ImageTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace marvex::test {
namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

TEST(CliFileBounds, WhatIsNoRegularFileOrTooLongIsRefusedUnread)
{
    TempWorkspace ws;
    const QString fifo = ws.path("bank.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // An older-layout header whose parameter block lies past 2 GiB, in a sparse file of that
    // length: its offset does not fit an int.
    const QString huge = ws.path("huge.bin");
    const qint64 parameterOffset = 8 + qint64(9) * 238609294;
    {
        QByteArray header = hexBytes("08 00 00 00");
        for (int i = 0; i < 4; ++i)
            header += char((parameterOffset >> (8 * i)) & 0xFF);
        writeFile(huge, header);
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(parameterOffset));
    }

    struct Case {
        QStringList args;
        QString error;
    };
    const Case cases[] = {
        {{"dump", fifo}, native(fifo) + " is a named pipe (FIFO), not a regular file; Marvex does not read from it.\n"},
        {{"lang", "template", "--from", "/dev/zero"},
         "/dev/zero is a device, not a regular file; Marvex does not read from it.\n"},
        {{"dump", huge},
         native(huge)
             + " is larger than 65536 bytes, the most Marvex reads from a file of this kind; it is not read.\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(ws.path(), c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err.toStdString(), c.error.toStdString());
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
}

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a limit on the
// address space cannot hold there: a sanitizer build runs the same cases without it, and the
// memory bound is held by the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// Runs marvex-cli in at most `megabytes` of address space.
CliResult runCliWithin(const QString& root, const QStringList& args, int megabytes)
{
    QProcess p;
    if (kAddressSpaceCanBeLimited) {
        p.setChildProcessModifier([megabytes] {
            const rlimit limit{rlim_t(megabytes) << 20, rlim_t(megabytes) << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    p.start(QStringLiteral(MARVEX_CLI), QStringList{QStringLiteral("--workspace"), root} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A hand-made sdo.xml of a million rows past the valid ones in each list: check and build
// read the rows that the lists can hold and only count the others, and both refuse the lists
// with those counts. Converting every row took 1.5 GB for check and 400 MB for build;
// reading the rows where they lie keeps all three within 320 MB, the parsed document included.
TEST(CliFileBounds, RowsPastWhatTheListsHoldAreCountedNotConverted)
{
    ImageConfiguration config;
    QByteArray sdo = sdoXml(std::vector<Row>(1024, readRow()), std::vector<Row>(512, writeRow()));
    const QByteArray millionRows = QByteArray("<r/>").repeated(1000000);
    sdo.replace("  </ProfiBUS_IN>", millionRows + "</ProfiBUS_IN>");
    sdo.replace("  </ProfiBUS_OUT>", millionRows + "</ProfiBUS_OUT>");
    config.putSdo(sdo);
    const QString sdoPath = native(config.folder + "/sdo.xml");

    const MessageTable& messages = config.ws.ctx->messages;
    const QString readTooLong = messages.msg(Msg::SdoListTooLong).arg("ProfiBUS_IN", "1001024", "512");
    const QString writeTooLong = messages.msg(Msg::SdoListTooLong).arg("ProfiBUS_OUT", "1000512", "512");
    struct Case {
        const char* command;
        bool currentHardware;
        QString out;
        QString error;
    };
    const Case cases[] = {
        {"check", true, readTooLong + '\n' + writeTooLong + '\n', ""},
        {"check", false, readTooLong + '\n' + writeTooLong + '\n', ""},
        {"build", true, "", sdoPath + ": " + readTooLong + '\n'},
        {"build", false, "", sdoPath + ": " + readTooLong + '\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.currentHardware ? " current" : " older"));
        config.putParGen(parGenXml({{"Device_Type", c.currentHardware ? "1" : "0"}}));
        const CliResult r = runCliWithin(config.ws.path(), {c.command, "plant"}, 320);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out.toStdString());
        EXPECT_EQ(r.err.toStdString(), c.error.toStdString());
    }
}

} // namespace
} // namespace marvex::test
