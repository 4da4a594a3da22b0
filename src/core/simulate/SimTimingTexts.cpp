/*
 * Words the measured figures through the message table. timingLines() walks the requests, then the
 * slaves, and ends with the line proposalText() gives; both read the simulator and change nothing
 * in it.
 */
#include "core/simulate/SimTimingTexts.h"

#include "core/lang/MessageTable.h"
#include "core/simulate/Simulator.h"

namespace marvex {

QString timingMsText(std::optional<double> ms)
{
    return ms ? QString::number(*ms, 'f', 2) : QStringLiteral("-");
}

QString proposalText(const Simulator& simulator, const MessageTable& messages)
{
    const std::optional<int> proposal = simulator.proposedAnswerTimeoutMs();
    if (!proposal)
        return messages.msg(Msg::SimNoProposedTimeout).arg(kProposalAnswers);
    // The first arg() fills the lowest place marker, so the proposal must come before the timeout
    // now set.
    return messages.msg(Msg::SimProposedTimeout).arg(*proposal).arg(simulator.setup().answerTimeoutMs);
}

QStringList timingLines(const Simulator& simulator, const MessageTable& messages)
{
    QStringList lines{messages.msg(Msg::SimTimingHeading)};
    for (int i = 0; i < simulator.requestCount(); ++i) {
        // A request without a slave is never sent, so it has no figures to show.
        if (simulator.timing().slaveOf(i) < 0)
            continue;
        const TimingFigures f = simulator.requestTiming(i);
        // The six texts are put in together in one pass, so a percent sign in the request's name
        // cannot catch one of the other five. The poll time then takes the lowest marker left.
        lines << messages.msg(Msg::SimTimingRequestLine)
                     .arg(simulator.texts().requestName(i), timingMsText(f.rttMinMs), timingMsText(f.rttMedianMs),
                          timingMsText(f.rttP99Ms), timingMsText(f.rttMaxMs), timingMsText(f.periodMedianMs))
                     .arg(simulator.setup().requests[std::size_t(i)].pollMs);
    }
    for (int s = 0; s < simulator.timing().slaveCount(); ++s) {
        const TimingFigures f = simulator.slaveTiming(s);
        // The order of the arg() calls is the order of the markers: name and rate, then the
        // timeouts, then the five times.
        lines << messages.msg(Msg::SimTimingSlaveLine)
                     .arg(simulator.timing().slaveName(s),
                          f.answersPerSecond ? QString::number(*f.answersPerSecond, 'f', 1) : QStringLiteral("-"))
                     .arg(f.timeouts)
                     .arg(timingMsText(f.rttMinMs), timingMsText(f.rttMedianMs), timingMsText(f.rttP99Ms),
                          timingMsText(f.rttMaxMs), timingMsText(f.periodMedianMs));
    }
    lines << proposalText(simulator, messages);
    return lines;
}

} // namespace marvex
