// marvex-cli check CONFIG on ParGen.xml.
#include "TestSupport.h"
#include "params/UParGen.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

namespace {

// Each test gets its own workspace. The command line tool runs on that workspace's path, while the
// expected texts come from the message table of the same context.
class CliCheckTest : public ::testing::Test {
protected:
    CliCheckTest() { ws.makeConfiguration("Conf"); }
    QString parGenPath() const { return ws.ctx->configuration.parGenPath; }
    // Expected output for one message number: its UTF-8 text and one newline, so several failures
    // are compared by joining the lines in order.
    QByteArray line(int message) const { return ws.ctx->msg(message).toUtf8() + '\n'; }
    CliResult check(const QString& name = QStringLiteral("Conf")) const
    {
        return runCli(ws.path(), {QStringLiteral("check"), name});
    }
    TempWorkspace ws;
};

} // namespace

TEST_F(CliCheckTest, ValidOrMissingFilePassesSilently)
{
    // This run comes before the test has written any ParGen.xml.
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    writeFile(parGenPath(), fixture("params/fixtures/ParGen_custom.xml"));
    r = check();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
}

// The order is that of the check, not of the file: message 122 belongs to the port (the next test
// gets it alone for port 70000) and comes last, although TCP_Port stands before both Profi
// elements.
TEST_F(CliCheckTest, PrintsEveryFailureInCheckOrderAndTheFirstIsTheDialogsError)
{
    // Hardware with jumper, port 10000, a bad address octet, station address and input size;
    // the gateway is off, so its bad octet passes.
    writeFile(parGenPath(), "<GeneralParameter><Device_Type>0</Device_Type><TCP_IP_2>300</TCP_IP_2>"
                            "<TCP_GA_1>x</TCP_GA_1><TCP_Port>10000</TCP_Port><Profi_ID>abc</Profi_ID>"
                            "<Profi_NB_IN>245</Profi_NB_IN></GeneralParameter>");
    const CliResult r = check();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, line(354) + line(123) + line(124) + line(122));

    TFParGen dlg(*ws.ctx);
    dlg.show();
    QTest::mouseClick(dlg.Btn_OK, Qt::LeftButton);
    // The dialog reports one error where the tool prints four. The assertion also keeps front()
    // from running on an empty list.
    ASSERT_EQ(ws.prompter.errors().size(), 1);
    // Cuts the first line with its newline. Without a newline indexOf gives -1, left(0) is empty
    // and the comparison fails.
    EXPECT_EQ(ws.prompter.errors().front().toUtf8() + '\n', r.out.left(r.out.indexOf('\n') + 1));
}

TEST_F(CliCheckTest, DefaultsOfMissingElementsAreChecked)
{
    // A Device_Type other than 1 is the hardware with jumper, whose port is checked.
    writeFile(parGenPath(), "<GeneralParameter><Device_Type>5</Device_Type><TCP_Port>70000</TCP_Port>"
                            "</GeneralParameter>");
    // Only the port message may appear, so the defaults taken for the elements left out must pass.
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, line(122));

    // A declaration ahead of the root: every default, all valid.
    writeFile(parGenPath(), "<?xml version=\"1.0\"?><GeneralParameter><Profi_ID>0</Profi_ID></GeneralParameter>");
    r = check();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(CliCheckTest, UnreadableFileOrConfigurationExitsTwo)
{
    // The root is never closed. A file that can't be parsed exits with 2 and explains itself on
    // stderr, whereas invalid values exit with 1 and are listed on stdout.
    writeFile(parGenPath(), "<GeneralParameter><Profi_ID>0</Profi_ID>");
    CliResult r = check();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains("ParGen.xml")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("line 1")) << r.err.toStdString();

    r = check(QStringLiteral("NoSuchConfiguration"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(ws.ctx->msg(18).toUtf8()));

    r = runCli(ws.path(), {QStringLiteral("check")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("usage"));
}
