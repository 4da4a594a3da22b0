/*
 * Joins the scheduler that runs the requests to Qt and to the texts: its callbacks become signals,
 * and its statuses are worded on demand from the same setup.
 */
#include "core/simulate/Simulator.h"

#include <utility>

namespace marvex {

// texts_ and scheduler_ are built from the members, not from the moved-from parameters, so setup_
// and options_ must stay declared before them in the class.
Simulator::Simulator(SimSetup setup, SimOptions options, const MessageTable& messages, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , options_(std::move(options))
    , texts_(messages, setup_)
    , scheduler_(
          setup_, options_,
          SimReports{
              .logged = [this](const SimLogEntry& entry) { emit errorLogged(entry); },
              .answeredAfter = [this](int request, qint64 microseconds) { emit answeredAfter(request, microseconds); },
              .writeTargetsRead = [this] { emit writeTargetsRead(); },
          })
{
}

Simulator::~Simulator()
{
    stop();
}

QString Simulator::targetText(int request) const
{
    const SimRequest& r = setup_.requests[std::size_t(request)];
    return targetOf(r.slaveIp, r.port, options_.substitutions).text();
}

QStringList Simulator::unansweredTexts() const
{
    QStringList texts;
    for (int i = 0; i < requestCount(); ++i) {
        if (QString text = texts_.unansweredText(i, status(i)); !text.isEmpty())
            texts << std::move(text);
    }
    return texts;
}

} // namespace marvex
