// The echo on Windows: the system's ICMP helper, asked without blocking so that the caller
// can keep its window alive while the reply is awaited.
#include "platform/EchoClient.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <memory>
#include <vector>

namespace marvex::platform {

namespace {

// How long past its time-out an unanswered request may take before the wait stops anyway;
// the helper normally completes the request at the time-out.
constexpr DWORD kCompletionGraceMs = 5000;

} // namespace

EchoOutcome SystemEchoClient::echo(const std::string& host, const std::string& data, std::uint32_t timeoutMs)
{
    const auto address = parseDottedIPv4(host);
    if (!address)
        return fail("not an IPv4 address: " + host);
    ++sequence_;

    HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE)
        return fail("the ICMP helper cannot be opened");
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (done == nullptr) {
        IcmpCloseHandle(icmp);
        return fail("no event for the ICMP helper");
    }

    // Room for one reply with its data, an ICMP error's worth and the status block.
    const DWORD replySize = static_cast<DWORD>(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 64);
    auto reply = std::make_unique<std::vector<unsigned char>>(replySize);
    auto request = std::make_unique<std::vector<char>>(data.begin(), data.end());

    IPAddr to = htonl(*address);
    const DWORD sent = IcmpSendEcho2(icmp, done, nullptr, nullptr, to, request->data(),
                                     static_cast<WORD>(request->size()), nullptr, reply->data(), replySize, timeoutMs);
    if (sent == 0 && GetLastError() != ERROR_IO_PENDING) {
        CloseHandle(done);
        IcmpCloseHandle(icmp);
        return fail("the echo request cannot be sent");
    }

    const ULONGLONG stopAt = GetTickCount64() + timeoutMs + kCompletionGraceMs;
    DWORD waited = WAIT_OBJECT_0;
    if (sent == 0) {
        for (;;) {
            waited = WaitForSingleObject(done, whileWaiting_ ? 10 : timeoutMs + kCompletionGraceMs);
            if (waited != WAIT_TIMEOUT || GetTickCount64() >= stopAt)
                break;
            if (whileWaiting_)
                whileWaiting_();
        }
    }
    if (waited != WAIT_OBJECT_0) {
        // The helper still owns the buffers, the event and the handle of a request that
        // never completed: they are left to it rather than freed under its feet.
        reply.release();
        request.release();
        return std::size_t(0);
    }

    std::size_t bytes = 0;
    if (IcmpParseReplies(reply->data(), replySize) > 0) {
        const auto* echo = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply->data());
        if (echo->Status == IP_SUCCESS)
            bytes = 8 + echo->DataSize;
    }
    CloseHandle(done);
    IcmpCloseHandle(icmp);
    return bytes;
}

} // namespace marvex::platform
