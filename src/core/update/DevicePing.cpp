/*
 * Checks a typed IPv4 address part by part, then polls a device by echo and turns the outcome into
 * a message entry. The ping loop takes its time and its pauses from the caller's clock. An echo
 * error ends it at once, while a missing reply just counts as an attempt.
 */
#include "core/update/DevicePing.h"

#include "foundation/Convert.h"

namespace marvex {

bool Valid_IP(const QString& IP, QString& ip1, QString& ip2, QString& ip3, QString& ip4)
{
    QString rest = trimControl(IP);
    QString* parts[] = {&ip1, &ip2, &ip3};
    for (QString* part : parts) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        *part = trimControl(rest.left(dot));
        rest = trimControl(rest.mid(dot + 1));
    }
    // Further dots stay in the last part: "1.2.3.4.5" leaves "4.5", which is no integer and is
    // refused below.
    ip4 = rest;
    for (const QString* part : {&ip1, &ip2, &ip3, &ip4}) {
        // A part that is no number becomes 1000, so the range test refuses it too.
        const int value = toInt(*part).value_or(1000);
        if (value < 0 || value > 255)
            return false;
    }
    return true;
}

QString joinAddress(const QString& ip1, const QString& ip2, const QString& ip3, const QString& ip4)
{
    return ip1 + QLatin1Char('.') + ip2 + QLatin1Char('.') + ip3 + QLatin1Char('.') + ip4;
}

PingOutcome pingDevice(platform::EchoClient& echo, platform::Clock& clock, const QString& host,
                       const PingTiming& timing)
{
    PingOutcome outcome;
    const std::string hostText = host.toStdString();
    const std::uint64_t start = clock.nowMs();
    bool latestAnswered = false;
    // With the defaults, a silent device costs about 410 ms an attempt: the 25th still starts at
    // 9840 ms and ends the loop.
    do {
        // The echo returns with its reply or at its time-out.
        const platform::EchoOutcome reply = echo.echo(hostText, kPingData, timing.attemptMs);
        if (!reply) {
            outcome.result = PingResult::Error;
            outcome.error = QString::fromStdString(reply.error());
            return outcome;
        }
        latestAnswered = *reply > 0;
        ++outcome.attempts;
        // The pause lets the window handle its events between two attempts.
        clock.pause(timing.pauseMs);
        if (latestAnswered)
            ++outcome.answered;
    } while (outcome.answered < timing.answersNeeded && clock.nowMs() - start <= timing.totalMs);
    // An early answer followed by silence until the time limit gives NotFound.
    outcome.result = latestAnswered ? PingResult::Found : PingResult::NotFound;
    return outcome;
}

Msg pingMessage(PingResult result)
{
    switch (result) {
    case PingResult::Found: return Msg::PingDeviceFound;
    case PingResult::NotFound: return Msg::PingDeviceNotFound;
    case PingResult::Error: break;
    }
    return Msg::PingCheckAddress;
}

} // namespace marvex
