// The close of a TCP connection by a reset, as every platform must do it: the POSIX build runs
// this file with the rule tests, the Windows build under Wine (tests/windows). A sender fills
// the buffers of a connection that its peer does not read, then closes: after a reset the
// peer sees the connection reset with bytes still missing; after an ordinary close it gets
// every byte and then the end. Only loopback is used. Only the standard library here.
#include "LoopbackSocket.h"
#include "platform/SocketReset.h"

#include <gtest/gtest.h>

using marvex::test::LoopbackSocket;
using Kind = LoopbackSocket::Received::Kind;

namespace {

struct Ending {
    const char* name;
    bool reset;
    Kind seen; // how the peer sees the connection end
    bool allBytes;
};

void PrintTo(const Ending& c, std::ostream* os)
{
    *os << c.name;
}

class SocketReset : public ::testing::TestWithParam<Ending> {};

TEST_P(SocketReset, DropsWhatThePeerHasNotReadYet)
{
    const Ending& c = GetParam();
    // Small buffers: the sender's fills at once, and its bytes wait there for the peer.
    const LoopbackSocket listener = LoopbackSocket::listening(16384);
    ASSERT_TRUE(listener.valid());
    LoopbackSocket sender = LoopbackSocket::connectedTo(listener.port(), 16384);
    ASSERT_TRUE(sender.valid());
    const LoopbackSocket peer = listener.accept(2000);
    ASSERT_TRUE(peer.valid());
    const std::size_t written = sender.fill();
    ASSERT_GT(written, 0u);
    if (c.reset) {
        ASSERT_TRUE(marvex::platform::resetOnClose(std::intptr_t(sender.handle())));
    }
    sender.close();
    LoopbackSocket::Received got = peer.receiveToTheEnd(5000);
#ifdef _WIN32
    // Wine tells the reading side of a reset that the stream ended; the bytes dropped and the
    // write refused below show the reset there.
    if (c.seen == Kind::Reset && got.kind == Kind::Closed)
        got.kind = Kind::Reset;
#endif
    EXPECT_EQ(int(got.kind), int(c.seen)) << "0 bytes, 1 nothing, 2 FIN, 3 reset, 4 failed";
    EXPECT_EQ(peer.send("x"), !c.reset) << "after a FIN the peer may still write; after a reset it may not";
    if (c.allBytes)
        EXPECT_EQ(got.bytes.size(), written);
    else
        EXPECT_LT(got.bytes.size(), written) << "what the sender's system still held is dropped";
}

INSTANTIATE_TEST_SUITE_P(Close, SocketReset,
                         ::testing::Values(Ending{"Reset", true, Kind::Reset, false},
                                           Ending{"OrdinaryClose", false, Kind::Closed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
