// marvex-cli simulate end to end, against a pymodbus slave on 127.0.0.1 reached through
// address substitution.
#include "ImageTestSupport.h"
#include "ModbusTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

Row plant(Row row)
{
    return row.set("IP1", "10")
        .set("IP2", "1")
        .set("IP3", "2")
        .set("IP4", "3")
        .set("Port", "502")
        .set("PollTime", "50");
}

// A configuration of two read rows (the second one's address is outside the slave's table
// unless badAddress is false) and a write row.
struct CliPlant {
    explicit CliPlant(bool badAddress)
    {
        // The sizes fix the lengths of the dumps compared later: 8 bytes of input and 4 of output.
        config.putParGen(parGenXml({{"Profi_NB_IN", "8"}, {"Profi_NB_OUT", "4"}}));
        // The two registers of row 1 fill input bytes 0 to 3 and the four coils of row 2 go to
        // byte 4. The write row takes its register from output byte 0 on.
        config.putSdo(sdoXml({plant(readRow().set("Address_Mod", "0").set("NPoint", "2")),
                              plant(readRow()
                                        .set("Type", "Coil Status")
                                        .set("Address_Mod", badAddress ? "500" : "0")
                                        .set("NPoint", "4")
                                        .set("Address_Profi", "4"))},
                             {plant(writeRow().set("Address_Mod", "80").set("Address_Profi", "0"))}));
        // Taken after both files are written, as the reference for expectUnchanged. A test that
        // later replaces a file through config can no longer use that check.
        parGen = readFile(config.ws.ctx->configuration.parGenPath());
        sdo = readFile(config.ws.ctx->configuration.sdoPath());
    }
    CliResult simulate(const QStringList& options) const
    {
        return runCli(config.ws.path(), QStringList{"simulate", "plant"} + options);
    }
    // The configuration files are never changed, and no image is written.
    void expectUnchanged() const
    {
        EXPECT_EQ(readFile(config.ws.ctx->configuration.parGenPath()), parGen);
        EXPECT_EQ(readFile(config.ws.ctx->configuration.sdoPath()), sdo);
        EXPECT_FALSE(QFile::exists(config.bankPath()));
    }

    ImageConfiguration config;
    QByteArray parGen;
    QByteArray sdo;
};

TEST(CliSimulate, PrintsTheAreasAndRecordsAsJsonAndWritesWithAllowWrites)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const CliPlant p(false);
    // The --out options set bytes 0 and 1 to AB CD and byte 3 to 07; byte 2 is left alone. The
    // substitution gives no port on its left side, and the rows with port 502 are still matched.
    const CliResult r = p.simulate({"--seconds", "1.5", "--json", "--allow-writes", "--out", "0=abcd", "--out", "3=07",
                                    "--slave", QStringLiteral("10.1.2.3=127.0.0.1:%1").arg(server.port())});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The write target is read before the first write; --out then puts its bytes over it.
    EXPECT_EQ(r.err, QByteArray("Before the first write, the values of 1 write requests were read from 1 slaves "
                                "into the output area.\n"));
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    // 03e8 and 03e9 are 1000 and 1001, the values of registers 0 and 1. The coils are all off, and
    // the bytes no row fills stay zero.
    EXPECT_EQ(json["input"].toString(), QStringLiteral("03e803e909000000"));
    EXPECT_EQ(json["output"].toString(), QStringLiteral("abcd0007"));
    const QJsonArray records = json["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    // Records follow the order of the lists, read rows first, so index 1 is the second read row.
    // Its "row" is 2 because rows are counted from 1.
    const QJsonObject coils = records[1].toObject();
    EXPECT_EQ(coils["list"].toString(), QStringLiteral("read"));
    EXPECT_EQ(coils["row"].toInt(), 2);
    // The JSON names the slave by its configured address, not by the substitute that answered.
    EXPECT_EQ(coils["slave"].toString(), QStringLiteral("10.1.2.3:502"));
    EXPECT_EQ(coils["function"].toInt(), 1);
    EXPECT_EQ(coils["state"].toString(), QStringLiteral("answered"));
    // More than three answers show that the request is repeated during the run and not sent just
    // once.
    EXPECT_GT(coils["answers"].toInt(), 3);
    EXPECT_EQ(coils["errors"].toInt(), 0);
    EXPECT_TRUE(coils["last_exception"].isNull());
    EXPECT_EQ(coils["stale"], QJsonValue(false));
    EXPECT_EQ(coils["times_failed"].toInt(), 0);
    const QJsonObject write = records[2].toObject();
    EXPECT_EQ(write["list"].toString(), QStringLiteral("write"));
    EXPECT_EQ(write["function"].toInt(), 6);
    EXPECT_EQ(write["state"].toString(), QStringLiteral("answered"));
    // Asks the slave itself, so the write is proved by the register and not only by the record's
    // state.
    EXPECT_EQ(server.get("hr", 80, 1), (QList<int>{0xABCD}));
    p.expectUnchanged();
}

TEST(CliSimulate, NamesEachReadRequestNeverAnsweredAndWritesNothingByDefault)
{
    MARVEX_NEEDS_PYTHON_SLAVE();
    PyModbusServer server;
    ASSERT_TRUE(server.ready());
    const CliPlant p(true);
    // Without --allow-writes the bytes given with --out are shown in the output area but not sent.
    const CliResult r = p.simulate({"--seconds", "1", "--out", "0=abcd", "--slave",
                                    QStringLiteral("10.1.2.3:502=127.0.0.1:%1").arg(server.port())});
    // One read request that never got an answer is enough for exit code 1, even though row 1 was
    // answered.
    EXPECT_EQ(r.exitCode, 1);
    // The whole of stderr is compared, which also shows that the notice about reading the write
    // targets is absent when writes are off.
    EXPECT_EQ(QString::fromUtf8(r.err),
              QStringLiteral("read list, row 2 was not answered: exception 02 Illegal Data Address\n"));
    const QString out = QString::fromUtf8(r.out);
    // The text stops before the number of answers, which depends on timing. Unlike the JSON, this
    // line names the substitute address.
    EXPECT_TRUE(out.contains(
        QStringLiteral("read list, row 1: 127.0.0.1:%1 read holding registers, Address 0, Points 2: answered, Answers ")
            .arg(server.port())))
        << out.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("write list, row 1: 127.0.0.1:%1 write single register, Address 80, Points 1: "
                                    "not sent: writes are off, Answers 0, Errors 0, would send ab cd\n")
                         .arg(server.port())))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Input area (filled by the read list)\n0000: 03 e8 03 e9 00 00 00 00\n")))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("0000: ab cd 00 00\n"))) << out.toStdString();
    // Register 80 still holds 1080, following the same pattern as 1000 and 1001 at addresses 0 and
    // 1; a write would have left 0xABCD.
    EXPECT_EQ(server.get("hr", 80, 1), (QList<int>{1080}));
    p.expectUnchanged();
}

TEST(CliSimulate, RefusesUsageErrorsBuildErrorsAndUnknownConfigurations)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char* err;
    };
    // These are all usage errors with exit code 2, found without any slave running. The first
    // lacks the port of the target, the second has a name where an IPv4 address is required, and
    // "3=abc" has an odd number of hex digits, so it does not make whole bytes.
    const Case cases[] = {
        {{"--slave", "10.1.2.3=127.0.0.1"},
         2,
         "10.1.2.3=127.0.0.1 is not a substitution of the form A.B.C.D[:PORT]=HOST:PORT"},
        {{"--slave", "plant=127.0.0.1:502"}, 2, "is not a substitution of the form"},
        {{"--seconds", "0"}, 2, "--seconds takes a number of seconds above 0"},
        {{"--seconds", "x"}, 2, "--seconds takes a number of seconds above 0"},
        {{"--out", "3=abc"}, 2, "--out takes POS=HEXBYTES"},
        {{"--out", "x=00"}, 2, "--out takes POS=HEXBYTES"},
        {{"--json", "extra"}, 2, "unexpected argument extra"},
    };
    // One configuration serves all cases, because a refused command leaves it as it was.
    const CliPlant p(false);
    for (const Case& c : cases) {
        const CliResult r = p.simulate(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }

    // A configuration that does not build: the builder's error, no simulation.
    p.config.putSdo(sdoXml({readRow().drop("NPoint")}, {}));
    // The XML is well-formed but a row is incomplete, which gives exit code 1. The unclosed root
    // element below cannot be read at all and gives 2.
    const CliResult broken = p.simulate({"--seconds", "0.1"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.contains("row 1: the attribute NPoint is missing")) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty());
    p.config.putSdo("<Serial_to_ProfiBus>");
    EXPECT_EQ(p.simulate({"--seconds", "0.1"}).exitCode, 2);

    const CliResult unknown = runCli(p.config.ws.path(), {"simulate", "nowhere"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("nowhere")) << unknown.err.toStdString();
}

} // namespace
} // namespace marvex::test
