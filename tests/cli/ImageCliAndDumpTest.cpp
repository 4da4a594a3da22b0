// marvex-cli build and dump.
#include "ImageTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

using Layout = DeviceImage::Layout;

// Build prints its path with the platform's separators, while dump's messages are compared below
// with the path exactly as it was passed. Only the build test therefore goes through this helper.
QString nativeBank(const ImageConfiguration& config)
{
    return QDir::toNativeSeparators(config.bankPath());
}

// ---- marvex-cli build ----

TEST(CliBuild, WritesTheImageAndPrintsOneLine)
{
    struct Case {
        const char* folder;
        const char* line;
    };
    // The older sizes agree with the dump of older_rows below: 99 bytes, 7 entries and a parameter
    // block at 71 leave 28 bytes for the block and, after 8 leading bytes, 9 for each entry. One
    // row is then 8 + 9 + 28 = 45. The empty image has no parameter block and stays at 8. The
    // cases also cover the singular "1 request".
    const Case cases[] = {{"current_requests", ": current layout, 34816 bytes, 5 requests\n"},
                          {"older_one_row", ": older layout, 45 bytes, 1 request\n"},
                          {"older_empty", ": older layout, 8 bytes, 0 requests\n"}};
    for (const Case& c : cases) {
        ImageConfiguration config;
        config.copyFixtureInputs(QLatin1String(c.folder));
        const CliResult r = runCli(config.ws.path(), {"build", "plant"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The whole output is compared, so one extra line or a missing line end fails the case.
        EXPECT_EQ(QString::fromUtf8(r.out), nativeBank(config) + QLatin1String(c.line));
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(readFile(config.bankPath()),
                  fixture(QStringLiteral("core/image/fixtures/%1/bank.bin").arg(QLatin1String(c.folder))));
    }
}

// Exit 1 stands for contents that were refused, exit 2 for a file that could not be read. In both
// cases the earlier bank.bin must survive, so the inputs have to be checked before it is replaced.
TEST(CliBuild, ABuildErrorGoesToStderrAndLeavesTheFile)
{
    ImageConfiguration config;
    config.putParGen(parGenXml());
    config.putSdo(sdoXml({readRow().drop("NPoint")}, {}));
    // This text can be no image, so it gives away a truncated file as well as a rewritten one.
    writeFile(config.bankPath(), "previous image");
    CliResult r = runCli(config.ws.path(), {"build", "plant"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // The expected text comes from the workspace's own messages, so rewording the message does not
    // break the test. The arguments are the row, the list and the attribute.
    EXPECT_EQ(r.err, config.ws.ctx->msg(Msg::SdoRowAttributeMissing).arg("1", "ProfiBUS_IN", "NPoint").toUtf8() + '\n');
    EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));

    // A file that is not well-formed is unreadable: exit 2.
    config.putSdo("<Serial_to_ProfiBus>");
    r = runCli(config.ws.path(), {"build", "plant"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("sdo.xml")) << r.err.toStdString();
    EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
}

TEST(CliBuild, AMissingConfigurationIsRefusedAMissingBinFolderIsUnwritable)
{
    // No inputs are put here: what the configuration starts with must already build, or the second
    // run would stop before it reaches bank.bin.
    ImageConfiguration config;
    CliResult r = runCli(config.ws.path(), {"build", "nowhere"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nowhere"));

    // A bank.bin that cannot be written: exit 2 (it was 1 before the one exit-code table).
    QDir(config.folder + "/bin").removeRecursively();
    r = runCli(config.ws.path(), {"build", "plant"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("bank.bin")) << r.err.toStdString();
    // The success line may be printed only once the image is written.
    EXPECT_TRUE(r.out.isEmpty());
}

// ---- marvex-cli dump ----

TEST(CliDump, DecodesTheCurrentImageThatBuildWrote)
{
    ImageConfiguration config;
    config.copyFixtureInputs(QStringLiteral("current_requests"));
    // The dump reads the file this build writes, so nothing after a failed build would mean
    // anything.
    ASSERT_EQ(runCli(config.ws.path(), {"build", "plant"}).exitCode, 0);
    const CliResult r = runCli(config.ws.path(), {"dump", config.bankPath()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Splitting makes each check below match a whole line; a search in the raw output would also
    // accept a line with more text around it. The order of the lines is not checked.
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    // Data bytes depend on the kind of point: 10 registers take 20 bytes, while 13 coils take 2.
    // The flags add up: swap is 4 and on change 1, so record 3 with both shows 5.
    const QStringList expected = {
        "layout: current (hardware with DIP switch), 34816 bytes",
        "requests in use: 5",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a record's line is written in two pieces
        "record 0: position=0 start_bit=0 poll_time_ms=250 slave_id=7 function=3 (read holding registers) "
        "modbus_address=100 points=10 port=502 slave_ip=10.1.2.3 max_errors=3 data_bytes=20 flags=4 (swap)",
        "record 1: position=20 start_bit=3 poll_time_ms=500 slave_id=2 function=1 (read coil status) "
        "modbus_address=32 points=13 port=5020 slave_ip=192.168.1.20 max_errors=0 data_bytes=2 flags=0",
        "record 3: position=4 start_bit=2 poll_time_ms=0 slave_id=7 function=5 (write single coil) modbus_address=7 "
        "points=1 port=502 slave_ip=10.1.2.3 max_errors=100000000 data_bytes=1 flags=5 (on change, swap)",
        "  answer_timeout_ms: 2500",
        "  requests_in_use: 5",
        "  own_ip: 10.1.2.3",
        "  subnet_mask: 255.255.255.0",
        "  default_gateway: 255.255.255.255",
        "  tcp_port: 5020",
        "  profibus_station: 17",
        "  profibus_input_bytes: 100",
        "  profibus_output_bytes: 64",
        "  cyclic_delay_ms: 50",
        "fixed values: as expected",
        "other bytes: all zero",
    };
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << "missing: " << line.toStdString() << "\n" << r.out.toStdString();
    // Records are numbered from 0, so five requests end at record 4.
    EXPECT_FALSE(r.out.contains("record 5:"));
    EXPECT_TRUE(r.out.contains("checksum: right ("));
}

TEST(CliDump, DecodesTheOlderImages)
{
    // The images are dumped by path from the temporary folder, which shows that dump needs no
    // workspace around it.
    CliResult r = runCli(QDir::tempPath(), {"dump", fixturePath("core/image/fixtures/older_rows/bank.bin")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // These are searched in the raw output, and the closing line end keeps "position=1" from
    // matching "position=14".
    for (const char* line : {
             "layout: older (hardware with jumper), 99 bytes\n",
             "parameter_block_offset: 71\n",
             "read entry 0: slave_ip=10.0.0.1 type=1 (coil status) modbus_address=1 points=100 position=0\n",
             "read entry 3: slave_ip=10.0.0.4 type=3 (holding register) modbus_address=4 points=1 position=14\n",
             "write entry 1: slave_ip=10.0.1.2 type=3 (holding register) modbus_address=18 points=2 position=1\n",
             "  read_entries: 4\n",
             "  write_entries: 3\n",
             "  cyclic_delay_ms: 16\n",
             "checksum: none in this layout\n",
         })
        EXPECT_TRUE(r.out.contains(line)) << "missing: " << line << r.out.toStdString();

    // An image of 8 bytes without a parameter block is still valid, hence exit 0.
    r = runCli(QDir::tempPath(), {"dump", fixturePath("core/image/fixtures/older_empty/bank.bin")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("parameter block: none")) << r.out.toStdString();
}

TEST(CliDump, ReportsAWrongChecksumAndStrayBytes)
{
    ImageConfiguration config;
    QByteArray image = fixture("core/image/fixtures/proposed/bank.bin");
    // This byte raises the computed sum from 4859 to 4860 while the stored one stays.
    image[32768 + 2043] = 1; // inside the checksummed block, a byte no field names
    // Records are 32 bytes long, so this is offset 40 * 32 + 5 = 1285, the lower of the two stray
    // bytes. Its 7 does not enter the checksum, which is off by 1 only.
    image[40 * 32 + 5] = 7;  // a record that is not in use
    writeFile(config.bankPath(), image);
    const CliResult r = runCli(config.ws.path(), {"dump", config.bankPath()});
    // A wrong checksum fails the command, but the decoded image is still printed in full to
    // stdout.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("checksum: wrong (stored 4859, computed 4860)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("other bytes: 2 not zero, the first at file offset 1285")) << r.out.toStdString();
    EXPECT_EQ(r.err, (config.bankPath() + ": the checksum is wrong\n").toUtf8());
    config.ws.speak("German");
    // Compared as text after decoding the UTF-8, since the message has a letter outside ASCII.
    EXPECT_EQ(QString::fromUtf8(runCli(config.ws.path(), {"dump", config.bankPath()}).err),
              config.bankPath() + QStringLiteral(": die Prüfsumme ist falsch\n"));
}

TEST(CliDump, RefusesWhatIsNoImage)
{
    ImageConfiguration config;
    // Any file of the wrong length will do.
    writeFile(config.bankPath(), parGenXml());
    CliResult r = runCli(config.ws.path(), {"dump", config.bankPath()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not a device image")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    config.ws.speak("German");
    // The size is taken from the same XML that was written, so the test follows changes to that
    // text.
    EXPECT_TRUE(QString::fromUtf8(runCli(config.ws.path(), {"dump", config.bankPath()}).err)
                    .contains(QStringLiteral(": kein Geräteabbild: %1 Bytes sind nicht die Länge des aktuellen Aufbaus "
                                             "(34816 Bytes)")
                                  .arg(parGenXml().size())));
    QFile::remove(config.ws.path(QStringLiteral("Marvex.xml")));

    // A file that cannot be opened gives 2, unlike one that was read and refused above.
    r = runCli(config.ws.path(), {"dump", config.folder + "/missing.bin"});
    EXPECT_EQ(r.exitCode, 2);
}

// ---- the main window's Update Device step ----

} // namespace
} // namespace marvex::test
