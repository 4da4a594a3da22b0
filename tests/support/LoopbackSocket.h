#pragma once
// A TCP socket of the system's own API on 127.0.0.1, for the tests that must see what Qt does
// not tell: whether the peer ended a connection with FIN or with a reset, and how much of what
// was written reached it. Used by the platform tests of both builds and by the simulator
// tests. Only the standard library and the system's socket API here.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace marvex::test {

namespace loopback {
#ifdef _WIN32
using Handle = SOCKET;
inline constexpr Handle kNone = INVALID_SOCKET;
inline constexpr int kNoSignal = 0;
#else
using Handle = int;
inline constexpr Handle kNone = -1;
inline constexpr int kNoSignal = MSG_NOSIGNAL; // a write to a reset connection fails, no signal
#endif
} // namespace loopback

class LoopbackSocket {
public:
    using Handle = loopback::Handle;
    static constexpr Handle kNone = loopback::kNone;

    // What receive() found.
    struct Received {
        enum class Kind { Bytes, Nothing, Closed, Reset, Failed };
        Kind kind = Kind::Nothing; // Nothing: no byte within the time; Closed: the peer's FIN
        std::string bytes;
    };

    LoopbackSocket() = default;
    LoopbackSocket(LoopbackSocket&& other) noexcept
        : handle_(std::exchange(other.handle_, kNone))
    {
    }
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket() { close(); }

    // Listens on a free port of 127.0.0.1; the connections it accepts have a receive buffer of
    // bufferBytes (0: the system's).
    static LoopbackSocket listening(int bufferBytes = 0)
    {
        LoopbackSocket s(newSocket());
        s.setBuffer(SO_RCVBUF, bufferBytes);
        sockaddr_in address = loopback(0);
        if (::bind(s.handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(s.handle_, 8) != 0)
            s.close();
        return s;
    }
    // Connected to the port of 127.0.0.1, with a send buffer of bufferBytes (0: the system's).
    static LoopbackSocket connectedTo(int port, int bufferBytes = 0)
    {
        LoopbackSocket s(newSocket());
        s.setBuffer(SO_SNDBUF, bufferBytes);
        sockaddr_in address = loopback(port);
        if (::connect(s.handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            s.close();
        return s;
    }

    bool valid() const { return handle_ != kNone; }
    Handle handle() const { return handle_; }
    int port() const
    {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    // The next connection, within timeoutMs; an invalid socket when none came.
    LoopbackSocket accept(int timeoutMs) const
    {
        if (!readable(timeoutMs))
            return {};
        return LoopbackSocket(::accept(handle_, nullptr, nullptr));
    }

    // Writes all the bytes; false when the connection refused them.
    bool send(std::string_view bytes) const
    {
        while (!bytes.empty()) {
            const auto n = ::send(handle_, bytes.data(), int(bytes.size()), kNoSignal);
            if (n <= 0)
                return false;
            bytes.remove_prefix(std::size_t(n));
        }
        return true;
    }

    // Writes blocks of bytes without waiting until the system takes no more; returns how many
    // it took (what sits in the buffers of both ends, not yet read by the peer).
    std::size_t fill() const
    {
        setBlocking(false);
        const std::string block(16384, 'x');
        std::size_t taken = 0;
        for (;;) {
            const auto n = ::send(handle_, block.data(), int(block.size()), kNoSignal);
            if (n <= 0)
                break;
            taken += std::size_t(n);
        }
        setBlocking(true);
        return taken;
    }

    // What the peer sent next, waiting at most timeoutMs for it.
    Received receive(int timeoutMs) const
    {
        Received r;
        if (!readable(timeoutMs))
            return r;
        char buffer[65536];
        const auto n = ::recv(handle_, buffer, int(sizeof buffer), 0);
        if (n > 0) {
            r.kind = Received::Kind::Bytes;
            r.bytes.assign(buffer, std::size_t(n));
        } else if (n == 0) {
            r.kind = Received::Kind::Closed;
        } else {
            r.kind = lastErrorIsReset() ? Received::Kind::Reset : Received::Kind::Failed;
        }
        return r;
    }

    // Reads until the connection ends (or nothing comes for timeoutMs): how it ended, with
    // every byte that came before.
    Received receiveToTheEnd(int timeoutMs) const
    {
        Received all;
        for (;;) {
            Received r = receive(timeoutMs);
            if (r.kind != Received::Kind::Bytes) {
                all.kind = r.kind;
                return all;
            }
            all.bytes += r.bytes;
        }
    }

    void close()
    {
        if (handle_ == kNone)
            return;
#ifdef _WIN32
        ::closesocket(std::exchange(handle_, kNone));
#else
        ::close(std::exchange(handle_, kNone));
#endif
    }

private:
    static constexpr int kNoSignal = loopback::kNoSignal;

    explicit LoopbackSocket(Handle handle)
        : handle_(handle)
    {
    }

    static Handle newSocket()
    {
#ifdef _WIN32
        // Winsock is started once for the process, before its first socket.
        static const bool started = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }();
        if (!started)
            return kNone;
#endif
        return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    }

    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void setBuffer(int option, int bytes) const
    {
        if (handle_ != kNone && bytes > 0)
            ::setsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    }

    void setBlocking(bool blocking) const
    {
#ifdef _WIN32
        u_long nonBlocking = blocking ? 0 : 1;
        ::ioctlsocket(handle_, FIONBIO, &nonBlocking);
#else
        const int flags = ::fcntl(handle_, F_GETFL);
        ::fcntl(handle_, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
#endif
    }

    bool readable(int timeoutMs) const
    {
#ifdef _WIN32
        WSAPOLLFD p{handle_, POLLRDNORM, 0};
        return ::WSAPoll(&p, 1, timeoutMs) == 1;
#else
        pollfd p{handle_, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 1;
#endif
    }

    static bool lastErrorIsReset()
    {
#ifdef _WIN32
        return WSAGetLastError() == WSAECONNRESET;
#else
        return errno == ECONNRESET;
#endif
    }

    Handle handle_ = kNone;
};

} // namespace marvex::test
