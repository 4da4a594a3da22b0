#pragma once
// Finding the device before an Ethernet update: the address check that fills the four
// address boxes, and the ping sequence (attempts of 400 ms until two answers or 10 s).
#include "platform/Clock.h"
#include "platform/EchoClient.h"
#include "core/lang/MessageIds.h"

#include <QString>

namespace marvex {

// Splits a dotted IPv4 text into its four parts (each trimmed) and tells whether all four
// are integers from 0 to 255. The parts are handed back as far as the split got.
bool Valid_IP(const QString& IP, QString& ip1, QString& ip2, QString& ip3, QString& ip4);

// The texts of the four address boxes joined with "." as typed.
QString joinAddress(const QString& ip1, const QString& ip2, const QString& ip3, const QString& ip4);

inline constexpr const char* kPingData = "abcdefghijklmnopqrstuvwa";

struct PingTiming {
    std::uint32_t attemptMs = 400; // receive time-out of one echo request
    std::uint32_t totalMs = 10000; // no new attempt after this
    std::uint32_t pauseMs = 10;    // the pause after each attempt
    int answersNeeded = 2;
};

enum class PingResult { Found, NotFound, Error };

struct PingOutcome {
    PingResult result = PingResult::NotFound;
    int attempts = 0;
    int answered = 0;
    QString error; // with PingResult::Error: what went wrong
};

// Pings host: attempts follow one another until answersNeeded of them were answered or
// totalMs have passed; the device is found when the latest attempt was answered. An error
// of the echo (host not understood, no socket) ends the ping with PingResult::Error.
PingOutcome pingDevice(platform::EchoClient& echo, platform::Clock& clock, const QString& host,
                       const PingTiming& timing = {});

// The entry that reports a ping's result.
Msg pingMessage(PingResult result);

} // namespace marvex
