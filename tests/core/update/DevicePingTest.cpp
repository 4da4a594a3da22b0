// Valid_IP, the ping sequence with a scripted echo and clock, and one real echo to loopback.
#include "TestSupport.h"
#include "UpdateFakes.h"
#include "core/lang/MessageTable.h"
#include "core/update/DevicePing.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace marvex;
using namespace marvex::test;

TEST(ValidIp, SplitsAndChecksTheFourParts)
{
    struct Case {
        const char* ip;
        bool valid;
        const char* parts[4]; // as handed back
    };
    const Case cases[] = {
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {"  10 . 0 .0. 1  ", true, {"10", "0", "0", "1"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"255.255.255.255", true, {"255", "255", "255", "255"}},
        {"192.168.02.205", true, {"192", "168", "02", "205"}}, // kept as typed
        {"$C0.168.2.1", true, {"$C0", "168", "2", "1"}},       // the one integer conversion
        {"192.168.2.256", false, {"192", "168", "2", "256"}},
        {"192.168.2", false, {"192", "168", "", ""}},
        {"192.168.2.205.7", false, {"192", "168", "2", "205.7"}},
        {"192.168..1", false, {"192", "168", "", "1"}},
        {"192.-1.2.3", false, {"192", "-1", "2", "3"}},
        {"a.b.c.d", false, {"a", "b", "c", "d"}},
        {"", false, {"", "", "", ""}},
        {"1921682205", false, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        QString p[4];
        EXPECT_EQ(Valid_IP(QString::fromLatin1(c.ip), p[0], p[1], p[2], p[3]), c.valid) << c.ip;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p[i], QString::fromLatin1(c.parts[i])) << c.ip << " part " << i + 1;
    }
}

namespace {

struct PingCase {
    const char* name;
    std::function<std::size_t(int, std::uint64_t)> script; // attempt, time since start
    PingResult result;
    int attempts;
    std::uint32_t replyMs = 3;
};

} // namespace

TEST(PingSequence, FollowsTheAttemptsUntilTwoAnswersOrTheTimeIsUp)
{
    // Unanswered attempts take 400 ms and the pause 10 ms: 410 ms each, so without answers
    // attempt n starts at n * 410 ms and the 25th (n = 24, at 9840 ms) is the last one.
    const PingCase cases[] = {
        {"always answers", [](int, std::uint64_t) -> std::size_t { return 32; }, PingResult::Found, 2},
        {"every other attempt", [](int n, std::uint64_t) -> std::size_t { return n % 2 ? 32 : 0; }, PingResult::Found, 4},
        {"only early", [](int n, std::uint64_t) -> std::size_t { return n == 0 ? 32 : 0; }, PingResult::NotFound, 26},
        {"never", [](int, std::uint64_t) -> std::size_t { return 0; }, PingResult::NotFound, 25},
        // A slow answer (200 ms) to the attempt at 9840 ms ends after the 10000 ms.
        {"only the last", [](int, std::uint64_t t) -> std::size_t { return t >= 9800 ? 32 : 0; }, PingResult::Found, 25,
         200},
        {"fails on the third", [](int n, std::uint64_t) -> std::size_t {
             if (n == 2)
                 throw platform::EchoError("no socket");
             return 0;
         },
         PingResult::Error, 2},
    };
    for (const PingCase& c : cases) {
        FakeClock clock;
        const std::uint64_t start = clock.now;
        ScriptedEcho echo(clock, [&](int n, std::uint64_t now) { return c.script(n, now - start); });
        echo.replyMs = c.replyMs;
        const PingOutcome outcome = pingDevice(echo, clock, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.attempts, c.attempts) << c.name;
        EXPECT_EQ(static_cast<int>(echo.hosts.size()), c.result == PingResult::Error ? c.attempts + 1 : c.attempts)
            << c.name;
        for (std::uint32_t t : echo.timeouts)
            EXPECT_EQ(t, 400u) << c.name;
        EXPECT_EQ(echo.data, "abcdefghijklmnopqrstuvwa") << c.name;
    }
}

TEST(PingSequence, ReportsWithTheStatusMessages)
{
    const MessageTable& texts = english();
    EXPECT_EQ(texts.msg(pingMessage(PingResult::Found)), "Device Found!");
    EXPECT_EQ(texts.msg(pingMessage(PingResult::NotFound)), "Device Not Found!");
    EXPECT_EQ(texts.msg(pingMessage(PingResult::Error)), "Error!!! Check the Ip Address");
}

TEST(SystemEcho, RefusesWhatIsNoIPv4AddressWithoutSendingAnything)
{
    platform::SystemEchoClient echo;
    for (const char* host : {"localhost", "127.0.0", "127.0.0.1.1", "127.0.0.256", "127.0.0.1 ", " 127.0.0.1", "1..2.3"})
        EXPECT_THROW(echo.echo(host, kPingData, 400), platform::EchoError) << host;
    EXPECT_EQ(platform::parseDottedIPv4("127.000.0.01"), std::optional<std::uint32_t>(0x7f000001u));
}

TEST(SystemEcho, LoopbackAnswers)
{
    // The ping socket needs the system's permission, the raw socket a privilege.
    bool canOpen = false;
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            canOpen = true;
        }
    }
    if (!canOpen)
        GTEST_SKIP() << "no ICMP socket can be opened here";

    int calls = 0;
    platform::SystemEchoClient echo([&] { ++calls; });
    EXPECT_GT(echo.echo("127.0.0.1", kPingData, 400), 0u);
    EXPECT_GT(echo.echo("127.0.0.1", kPingData, 400), 0u);
}
