// The echo on POSIX: an ICMP ping socket (SOCK_DGRAM, IPPROTO_ICMP), which needs no
// privilege where the system allows it, else a raw ICMP socket.
#include "platform/EchoClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace marvex::platform {

namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
// Type, code, checksum, identifier and sequence number take these 8 bytes; the data follows them.
constexpr std::size_t kIcmpHeader = 8;

// An ICMP socket, closed when it goes.
class Socket {
public:
    // A ping socket, else a raw one; why neither can be opened otherwise.
    static Expected<Socket, std::string> open()
    {
        const int ping = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (ping >= 0)
            return Socket(ping, false);
        // Kept at once, because opening the raw socket may overwrite errno and the message reports
        // both reasons.
        const int pingError = errno;
        const int raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (raw >= 0)
            return Socket(raw, true);
        return fail(std::string("no ICMP socket can be opened: ") + std::strerror(pingError) + ", "
                    + std::strerror(errno));
    }
    // Leaves -1 behind, so that only the new owner closes the descriptor. open() relies on this
    // when its Socket is moved into the Expected.
    Socket(Socket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
        , raw_(other.raw_)
    {
    }
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&&) = delete;

    int fd() const { return fd_; }
    bool raw() const { return raw_; }

private:
    Socket(int fd, bool raw)
        : fd_(fd)
        , raw_(raw)
    {
    }

    int fd_ = -1;
    bool raw_ = false;
};

// The Internet checksum: the complement of the one's complement sum of 16-bit words, high byte
// first. The bytes 08 00 00 00 00 01 00 01 add up to 0x0802 and give 0xF7FD.
std::uint16_t checksum(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (bytes.size() % 2)
        sum += static_cast<std::uint32_t>(bytes.back() << 8);
    // Adds the carries back in until none is left; one pass may not do, as 0x1FFFF becomes 0x10000
    // and only then 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

} // namespace

EchoOutcome SystemEchoClient::echo(const std::string& host, const std::string& data, std::uint32_t timeoutMs)
{
    const auto address = parseDottedIPv4(host);
    if (!address)
        return fail("not an IPv4 address: " + host);

    Expected<Socket, std::string> opened = Socket::open();
    if (!opened)
        return fail(opened.error());
    const Socket& socket = *opened;
    const std::uint16_t identifier = static_cast<std::uint16_t>(::getpid());
    // A new number for each request lets the loop below tell a late reply to an earlier echo from
    // the reply to this one. It wraps around after 65535.
    const std::uint16_t sequence = ++sequence_;

    std::vector<std::uint8_t> packet(kIcmpHeader + data.size(), 0);
    packet[0] = kEchoRequest;
    packet[4] = static_cast<std::uint8_t>(identifier >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence);
    std::memcpy(packet.data() + kIcmpHeader, data.data(), data.size());
    // The sum must be taken while bytes 2 and 3, the checksum's own place, are still zero.
    const std::uint16_t sum = checksum(packet);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(*address);
    if (::sendto(socket.fd(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        return fail(std::string("the echo request cannot be sent: ") + std::strerror(errno));

    using Clock = std::chrono::steady_clock;
    // One fixed end for the whole wait: messages that are skipped and interrupted polls do not
    // extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
        // Whole milliseconds only, so a remainder under 1 ms already counts as the time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return std::size_t(0);
        // With a callback the wait is cut into slices of at most 10 ms, so that it runs regularly;
        // without one, a single poll may take all the time left.
        const int slice = whileWaiting_ ? static_cast<int>(std::min<long long>(left, 10)) : static_cast<int>(left);
        pollfd p{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, slice);
        // A signal that interrupts poll is no failure; it is handled like an empty slice and the
        // wait goes on.
        if (ready < 0 && errno != EINTR)
            return fail(std::string("waiting for the echo reply failed: ") + std::strerror(errno));
        if (ready <= 0) {
            if (whileWaiting_)
                whileWaiting_();
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(socket.fd(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0)
            continue;
        // Where the ICMP message starts. On a raw socket the low four bits of the first byte give
        // the IP header's length in 4-byte words: 0x45 means 5 * 4 = 20 bytes.
        std::size_t offset = 0;
        if (socket.raw()) {
            // A raw socket sees every ICMP message with its IP header, our own request to a
            // local address among them: take only the reply to this request.
            offset = static_cast<std::size_t>(buffer[0] & 0x0f) * 4;
            if (from.sin_addr.s_addr != to.sin_addr.s_addr)
                continue;
        }
        // Too short to hold an ICMP header, so the fields read below would not be part of this
        // message.
        if (static_cast<std::size_t>(n) < offset + kIcmpHeader)
            continue;
        const std::uint8_t* icmp = buffer.data() + offset;
        const std::uint16_t replyId = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
        const std::uint16_t replySequence = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
        // Our own request seen on a raw socket has type 8 and is dropped here.
        if (icmp[0] != kEchoReply || replySequence != sequence)
            continue;
        // A ping socket's identifier is chosen by the system, which delivers only its replies.
        if (socket.raw() && replyId != identifier)
            continue;
        // The ICMP header is counted, the IP header is not: 32 bytes of data come back as 40.
        return static_cast<std::size_t>(n) - offset;
    }
}

} // namespace marvex::platform
