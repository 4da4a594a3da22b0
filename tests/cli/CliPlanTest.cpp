// marvex-cli plan: the planned lists as a diff, the estimate, the JSON form, --apply and its
// refusal, pinned rows and holes kept with the configuration, and the usage errors.
#include "PlanTestSupport.h"
#include "core/plan/ModbusHoles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// A short name for the read list. The names brought in below are those of ModbusTable, so the
// RequestType values with the same names are written out in full.
constexpr SdoList R = SdoList::Read;
using enum ModbusTable;

// Each test gets its own configuration "plant", with three requests and the three signals they
// carry. Both members are built before the constructor's body runs, so signalList can be passed to
// put there.
class CliPlanTest : public ::testing::Test {
protected:
    // flow lies in registers 100 and 101, state in 103, and 102 belongs to no signal. One request
    // for 100 to 103 can carry both, at the price of one unused register: 8 bytes instead of 6.
    CliPlanTest()
    {
        // Two rows for two neighbouring registers and a third on another slave.
        c.put({request(R, kSlaveA, RequestType::HoldingRegister, 100, 2, 0),
               request(R, kSlaveA, RequestType::HoldingRegister, 103, 1, 4),
               request(R, kSlaveB, RequestType::InputRegister, 7, 1, 6)},
              {}, signalList);
    }
    // Each prepend goes to the front, so the configuration's name is added first and the
    // subcommand second, which gives "plan plant" and then the arguments.
    CliResult cli(QStringList args) const
    {
        args.prepend(QStringLiteral("plant"));
        args.prepend(QStringLiteral("plan"));
        return runCli(c.config.ws.path(), args);
    }
    const ActiveConfiguration& cfg() const { return c.config.ws.ctx->configuration; }

    SignalList signalList = {signal("flow", R, kSlaveA, HoldingRegister, 100, "FLOAT32"),
                             signal("state", R, kSlaveA, HoldingRegister, 103, "UINT16"),
                             signal("temp", R, kSlaveB, InputRegister, 7, "INT16")};
    PlanConfiguration c;
};

TEST_F(CliPlanTest, PrintsThePlanAndAppliesIt)
{
    const QByteArray sdo = readFile(cfg().sdoPath());
    CliResult r = cli({});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without --apply the plan is just printed, so sdo.xml must have the same bytes as before.
    EXPECT_EQ(readFile(cfg().sdoPath()), sdo);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains("Requests: 3 before, 2 after\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Slave 10.0.0.1 unit 1: 2 requests, 6 bytes, cycle 1000 ms before; 1 requests, 8 bytes, "
                             "cycle 1000 ms after\n"))
        << out.toStdString();
    // State moves because the merged request includes register 102. It was at byte 4, which is
    // word 2; now it is the fourth register of the request, at byte 6, which is word 3.
    EXPECT_TRUE(out.contains("Signal state: %IW2, every 1000 ms before; %IW3, every 1000 ms after\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("NPoint")) << out.toStdString();

    r = cli({"--json"});
    ASSERT_EQ(r.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json.value("requests_before").toInt(), 3);
    EXPECT_EQ(json.value("requests_after").toInt(), 2);
    const QJsonArray read = json.value("read").toArray();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].toObject().value("Address_Mod").toString(), "100");
    // Four points are the registers 100 to 103. The row's values are strings, as in sdo.xml, while
    // the counts above are numbers.
    EXPECT_EQ(read[0].toObject().value("NPoint").toString(), "4");
    EXPECT_EQ(read[0].toObject().value("IP4").toString(), "1");
    EXPECT_TRUE(json.value("write").toArray().isEmpty());
    const QJsonArray slaves = json.value("slaves").toArray();
    ASSERT_EQ(slaves.size(), 2);
    EXPECT_EQ(slaves[1].toObject().value("slave").toString(), "10.0.0.2");
    EXPECT_EQ(slaves[1].toObject().value("unit").toInt(), 1);
    EXPECT_EQ(slaves[1].toObject().value("cycle_ms_before").toDouble(), 1000);
    EXPECT_EQ(slaves[1].toObject().value("cycle_ms_after").toDouble(), 1000);

    r = cli({"--apply"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(" written: 2 requests in the read list, 0 in the write list\n")) << r.out.toStdString();
    // The lists that --apply wrote must be valid input for the other commands too.
    EXPECT_TRUE(runCli(c.config.ws.path(), {"check", "plant"}).exitCode == 0);
    EXPECT_TRUE(runCli(c.config.ws.path(), {"build", "plant"}).exitCode == 0);
    // Planned again, nothing changes.
    r = cli({});
    // Planning is stable: the plan's own result, given to it again, is left alone with the same 2
    // requests.
    EXPECT_TRUE(r.out.startsWith("The plan leaves both lists as they are\nRequests: 2 before, 2 after\n"))
        << r.out.toStdString();
}

TEST_F(CliPlanTest, RefusesToApplyAPlanThatLeavesASignalOutAndKeepsHolesAndPins)
{
    const QByteArray sdo = readFile(cfg().sdoPath());
    // The hole 5-9 covers register 7, the one that temp needs, so no plan can carry that signal.
    // The type is given in capitals and comes back in small letters in the messages.
    CliResult r = cli({"--apply", "--hole", "10.0.0.2/1/INPUT REGISTER/5-9", "--keep", "read:1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(cfg().sdoPath()), sdo);
    EXPECT_TRUE(r.err.contains("Signal temp cannot be carried: it lies on the hole 10.0.0.2/1/input register/5-9"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("was not written: the plan does not carry every signal")) << r.err.toStdString();
    // Both were kept; a second hole that touches the first is one with it.
    r = cli({"--holes", "--hole", "10.0.0.2/1/input register/10-12"});
    // 5-9 and 10-12 share no register but are neighbours, so they are kept as one hole, 5-12. The
    // first of them came from the refused run, which shows that it was saved although sdo.xml was
    // not.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "10.0.0.2/1/input register/5-12\n");
    EXPECT_EQ(*loadPinnedRows(planPath(cfg()), english()), (std::vector<PinnedRow>{{R, 1}}));

    // The pinned row 1 (100..101) stays; "state" gets a request of its own.
    writeFile(holesPath(cfg()), "<Holes/>");
    // An empty list of holes frees temp again, while the pinned row from the first run stays. The
    // three requests are then the pinned one, one for state and one for temp.
    r = cli({"--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("requests_after").toInt(), 3);
}

TEST_F(CliPlanTest, UsageErrorsAndRefusalsWriteNothing)
{
    // Exit code 2 is for an argument that cannot be understood, 1 for one that is well formed but
    // does not fit the configuration: "write:1" names a row, and the write list is empty. "-1" is
    // a number and still gets the text for no number.
    const struct {
        QStringList args;
        int exit;
        const char* says;
    } cases[] = {
        {{"--gap", "x"}, 2, "--gap takes a number"},
        {{"--gap", "-1"}, 2, "--gap takes a number"},
        {{"--hole", "10.0.0.2/1/register/5"}, 2, "10.0.0.2/1/register/5 is no hole"},
        {{"--keep", "read"}, 2, "read is no row"},
        {{"--keep", "write:1"}, 1, "--keep write:1: the write list has no row 1"},
        {{"extra"}, 2, "Usage"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.args.join(' ').toStdString());
        const CliResult r = cli(t.args);
        EXPECT_EQ(r.exitCode, t.exit);
        EXPECT_TRUE(r.err.contains(t.says)) << r.err.toStdString();
        // Holes and pinned rows are normally saved even when the plan is refused, so these
        // arguments must be turned down before anything is stored. The cases share one
        // configuration, so a file left by one would also show in those after it.
        EXPECT_FALSE(QFileInfo::exists(holesPath(cfg())));
        EXPECT_FALSE(QFileInfo::exists(planPath(cfg())));
    }
}

} // namespace
} // namespace marvex::test
