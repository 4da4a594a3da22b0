// The system echo, as every platform must answer it: the POSIX build runs this file with the
// rule tests, the Windows build under Wine (tests/windows). Only loopback is ever pinged.
// Only the standard library here.
#include "platform/EchoClient.h"

#include <gtest/gtest.h>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace marvex;

namespace {

// The data of the echo requests; a reply carries the ICMP header (8 bytes) with it.
constexpr const char* kEchoData = "abcdefghijklmnopqrstuvwa";
const std::size_t kReplyBytes = 8 + std::string(kEchoData).size();

} // namespace

TEST(SystemEcho, RefusesWhatIsNoIPv4AddressWithoutSendingAnything)
{
    platform::SystemEchoClient echo;
    for (const char* host :
         {"localhost", "127.0.0", "127.0.0.1.1", "127.0.0.256", "127.0.0.1 ", " 127.0.0.1", "1..2.3", ""}) {
        const platform::EchoOutcome reply = echo.echo(host, kEchoData, 400);
        ASSERT_FALSE(reply) << host;
        EXPECT_EQ(reply.error(), std::string("not an IPv4 address: ") + host);
    }
    EXPECT_EQ(platform::parseDottedIPv4("127.000.0.01"), std::optional<std::uint32_t>(0x7f000001u));
}

TEST(SystemEcho, LoopbackAnswersWithTheRequestsBytes)
{
#ifndef _WIN32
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
#else
    // Under Wine the helper needs the same sockets of the system beneath; the prefix made for
    // the tests (tests/windows/wine-prefix.sh) marks when they cannot be opened.
    if (GetFileAttributesW(L"prefix\\no-icmp-socket") != INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no ICMP socket can be opened here";
#endif
    int calls = 0;
    platform::SystemEchoClient echo([&] { ++calls; });
    // A leading zero is a decimal digit like any other.
    for (const char* host : {"127.0.0.1", "127.0.0.1", "127.000.0.01"}) {
        const platform::EchoOutcome reply = echo.echo(host, kEchoData, 400);
        ASSERT_TRUE(reply) << host << ": " << reply.error();
        EXPECT_EQ(*reply, kReplyBytes) << host;
    }
}
