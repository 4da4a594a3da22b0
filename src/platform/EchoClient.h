#pragma once
// The ICMP echo (ping) of one request: send it with a data text to an IPv4 address, wait for
// its reply or the time-out, and tell how many bytes came back (0: no reply in time).
//
// Only the standard library (and the Qt-free outcome type) here: the Windows implementation
// includes this header too.
#include "platform/Expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marvex::platform {

// The bytes of the reply (0 when no reply came in time), or why the echo could not be done:
// the host is no dotted IPv4 address, or the request cannot be sent (no socket, no route).
using EchoOutcome = Expected<std::size_t, std::string>;

class EchoClient {
public:
    virtual ~EchoClient() = default;
    // Sends one echo request carrying data to host and waits at most timeoutMs for its reply.
    virtual EchoOutcome echo(const std::string& host, const std::string& data, std::uint32_t timeoutMs) = 0;
};

// A dotted IPv4 address of four decimal parts 0 to 255 (a leading zero is a decimal digit
// like any other), in host byte order. Names are not looked up: only numbers are pinged.
std::optional<std::uint32_t> parseDottedIPv4(std::string_view host);

// The operating system's echo: on Linux an ICMP ping socket, a raw socket when ping sockets
// are not allowed; on Windows the ICMP helper. whileWaiting, when set, runs every 10 ms
// while the reply is awaited (a window handles its events there).
class SystemEchoClient : public EchoClient {
public:
    explicit SystemEchoClient(std::function<void()> whileWaiting = {})
        : whileWaiting_(std::move(whileWaiting))
    {
    }
    EchoOutcome echo(const std::string& host, const std::string& data, std::uint32_t timeoutMs) override;

private:
    std::function<void()> whileWaiting_;
    std::uint16_t sequence_ = 0;
};

} // namespace marvex::platform
