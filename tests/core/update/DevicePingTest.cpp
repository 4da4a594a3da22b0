// Valid_IP and the ping sequence with a scripted echo and clock (the system echo itself:
// tests/core/platform/SystemEchoTest.cpp).
#include "TestSupport.h"
#include "UpdateFakes.h"
#include "core/lang/MessageTable.h"
#include "core/update/DevicePing.h"

#include <gtest/gtest.h>

using namespace marvex;
using namespace marvex::test;

// The parts are handed back for a refused address as well, so both the verdict and the four texts
// are compared.
TEST(ValidIp, SplitsAndChecksTheFourParts)
{
    struct Case {
        const char* ip;
        bool valid;
        const char* parts[4]; // as handed back
    };
    // A part needs its dot to be split off, and the fourth takes all that is left: 192.168.2.205.7
    // gives 205.7 as its last part, 192.168.2 leaves the last two empty, and a text without dots
    // leaves all four empty. Blanks around a part are dropped. $C0 is hexadecimal for 192 and
    // within range.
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
        // New strings for each case keep the parts of the last address from passing for those of
        // this one.
        QString p[4];
        EXPECT_EQ(Valid_IP(QString::fromLatin1(c.ip), p[0], p[1], p[2], p[3]), c.valid) << c.ip;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p[i], QString::fromLatin1(c.parts[i])) << c.ip << " part " << i + 1;
    }
}

namespace {

struct PingCase {
    const char* name;
    ScriptedEcho::Script script; // attempt, time since start
    PingResult result;
    int attempts;
    std::uint32_t replyMs = 3;
};

} // namespace

// The two answers need not follow each other: attempts 1 and 3 end the second case after four. For
// "only early" the first attempt takes 3 ms and the pause 10 ms, so attempt n starts at 13 + (n -
// 1) * 410 ms; n = 25 starts at 9853 ms and is the 26th. A single answer counts as found when it
// belongs to the last attempt, not when it came first.
TEST(PingSequence, FollowsTheAttemptsUntilTwoAnswersOrTheTimeIsUp)
{
    // Unanswered attempts take 400 ms and the pause 10 ms: 410 ms each, so without answers
    // attempt n starts at n * 410 ms and the 25th (n = 24, at 9840 ms) is the last one.
    const PingCase cases[] = {
        {"always answers", [](int, std::uint64_t) -> std::size_t { return 32; }, PingResult::Found, 2},
        {"every other attempt", [](int n, std::uint64_t) -> std::size_t { return n % 2 ? 32 : 0; }, PingResult::Found,
         4},
        {"only early", [](int n, std::uint64_t) -> std::size_t { return n == 0 ? 32 : 0; }, PingResult::NotFound, 26},
        {"never", [](int, std::uint64_t) -> std::size_t { return 0; }, PingResult::NotFound, 25},
        // A slow answer (200 ms) to the attempt at 9840 ms ends after the 10000 ms.
        {"only the last", [](int, std::uint64_t t) -> std::size_t { return t >= 9800 ? 32 : 0; }, PingResult::Found, 25,
         200},
        {"fails on the third",
         [](int n, std::uint64_t) -> platform::EchoOutcome {
             // The error ends the sequence at the third call, and the outcome counts just the two
             // attempts before it.
             if (n == 2)
                 return fail("no socket");
             return std::size_t(0);
         },
         PingResult::Error, 2},
    };
    for (const PingCase& c : cases) {
        FakeClock clock;
        const std::uint64_t start = clock.now;
        // The script gets the time since the start, so its limits do not depend on where the fake
        // clock begins.
        ScriptedEcho echo(clock, [&](int n, std::uint64_t now) { return c.script(n, now - start); });
        echo.replyMs = c.replyMs;
        const PingOutcome outcome = pingDevice(echo, clock, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.error, c.result == PingResult::Error ? QStringLiteral("no socket") : QString()) << c.name;
        EXPECT_EQ(outcome.attempts, c.attempts) << c.name;
        // The echo records the failed call too, hence one more host than counted attempts in the
        // error case.
        EXPECT_EQ(static_cast<int>(echo.hosts.size()), c.result == PingResult::Error ? c.attempts + 1 : c.attempts)
            << c.name;
        for (std::uint32_t t : echo.timeouts)
            EXPECT_EQ(t, 400u) << c.name;
        // The data runs from a to w and then begins again with a, 24 bytes in all.
        EXPECT_EQ(echo.data, "abcdefghijklmnopqrstuvwa") << c.name;
    }
}

TEST(PingSequence, ReportsWithTheStatusMessages)
{
    const MessageTable& texts = english();
    // An echo answered; that the device is ours is not known yet.
    EXPECT_EQ(texts.msg(pingMessage(PingResult::Found)), "The device answered the ping.");
    EXPECT_EQ(texts.msg(pingMessage(PingResult::NotFound)), "Device Not Found!");
    EXPECT_EQ(texts.msg(pingMessage(PingResult::Error)), "Error!!! Check the Ip Address");
}
