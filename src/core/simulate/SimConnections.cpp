#include "core/simulate/SimConnections.h"

#include "platform/SocketReset.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

namespace marvex {

namespace {

SocketFailure failureOf(const QTcpSocket& socket)
{
    return SocketFailure{int(socket.error()), socket.errorString()};
}

} // namespace

// Held by unique_ptr because the timer and socket lambdas keep a reference to it: its address must
// stay the same while the vector grows.
struct SimConnections::Connection {
    Connection(int index, SlaveTarget target, int answerTimeoutMs)
        : index(index)
        , target(std::move(target))
        , session(answerTimeoutMs)
    {
    }
    int index;
    SlaveTarget target;
    QTcpSocket* socket = nullptr; // one for each attempt; owned by the connections (QObject child)
    ModbusTcpSession session;
    std::vector<int> requests; // the requests sent over it
    std::vector<int> waiting;  // requests due while it was not connected
    QTimer reconnect;
    QTimer connectTimeout;
    QTimer answerTimer; // the next answer deadline or stall of the session
    bool connected = false;
    bool everConnected = false; // in this run
};

SimConnections::SimConnections(Events& events, const QElapsedTimer& clock, int answerTimeoutMs, int reconnectDelayMs)
    : events_(events)
    , clock_(clock)
    , answerTimeoutMs_(answerTimeoutMs)
    , reconnectDelayMs_(reconnectDelayMs)
{
}

SimConnections::~SimConnections()
{
    stop();
}

// Targets are compared by value, so requests to A, B and A get the connections 0, 1 and 0. The
// index is the position in connections_, which the other methods use unchecked.
int SimConnections::add(const SlaveTarget& target, int request)
{
    auto found =
        std::find_if(connections_.begin(), connections_.end(), [&](const auto& c) { return c->target == target; });
    if (found == connections_.end()) {
        auto connection =
            std::make_unique<Connection>(int(connections_.size()), target, answerWaitMs(answerTimeoutMs_));
        Connection& c = *connection;
        c.reconnect.setSingleShot(true);
        c.connectTimeout.setSingleShot(true);
        c.answerTimer.setSingleShot(true);
        c.answerTimer.setTimerType(Qt::PreciseTimer);
        connect(&c.reconnect, &QTimer::timeout, this, [this, &c] { open(c); });
        connect(&c.connectTimeout, &QTimer::timeout, this, [this, &c] {
            attemptFailed(
                c, SimError::ofSlave(SimError::Kind::ConnectionTimedOut, c.target.text(), {}, {answerTimeoutMs_}));
        });
        connect(&c.answerTimer, &QTimer::timeout, this, [this, &c] { answerTimeUp(c); });
        connections_.push_back(std::move(connection));
        found = connections_.end() - 1;
    }
    (*found)->requests.push_back(request);
    return (*found)->index;
}

const SlaveTarget& SimConnections::target(int connection) const
{
    return connections_[std::size_t(connection)]->target;
}

const std::vector<int>& SimConnections::requests(int connection) const
{
    return connections_[std::size_t(connection)]->requests;
}

bool SimConnections::connected(int connection) const
{
    return connections_[std::size_t(connection)]->connected;
}

void SimConnections::start()
{
    running_ = true;
    for (auto& c : connections_) {
        // Every request starts out waiting, so the first connectionUp() of the run hands over all
        // of them.
        c->waiting = c->requests;
        c->connected = false;
        c->everConnected = false;
        open(*c);
    }
}

void SimConnections::stop()
{
    // Cleared first, so that a handler still called during the teardown finds the run over and
    // opens nothing.
    running_ = false;
    for (auto& c : connections_) {
        c->reconnect.stop();
        c->connectTimeout.stop();
        c->answerTimer.stop();
        closeSocket(*c);
        // The ids returned are dropped on purpose: stopping reports no ending for requests on
        // their way.
        c->session.reset();
        c->waiting.clear();
    }
}

void SimConnections::wait(int connection, int request)
{
    connections_[std::size_t(connection)]->waiting.push_back(request);
}

// Needs a connection that is up, since the socket is used without a check. With a timeout of 0 and
// the clock at 500, the deadline is 510.
void SimConnections::send(int connection, int id, const ModbusAsk& ask)
{
    Connection& c = *connections_[std::size_t(connection)];
    const QByteArray frame = c.session.send(id, ask, clock_.elapsed() + answerWaitMs(answerTimeoutMs_));
    if (c.socket->write(frame) != frame.size()) {
        // The session already holds the id, so reopen() ends it through sendingEnded() before
        // send() returns.
        reopen(c, SimError::ofSlave(SimError::Kind::SendFailed, {}, failureOf(*c.socket)), IdleCut::CountForAll);
        return;
    }
    armAnswerTimer(c);
}

void SimConnections::open(Connection& connection)
{
    if (!running_)
        return;
    closeSocket(connection);
    connection.session.reset();
    connection.connected = false;
    auto* socket = new QTcpSocket(this);
    connection.socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, &connection, socket] {
        if (connection.socket != socket)
            return;
        connection.connectTimeout.stop();
        connection.connected = true;
        // Answers are small and awaited: no waiting to fill a segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const bool again = std::exchange(connection.everConnected, true);
        // The list is emptied before the handler runs, so a wait() called from it adds to a fresh
        // list.
        events_.connectionUp(connection.index, again, std::exchange(connection.waiting, {}));
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, &connection, socket] {
        if (connection.socket == socket)
            answersArrived(connection);
    });
    // Serves both signals below, as a drop can raise errorOccurred and then disconnected. The
    // first call clears the socket pointer, so the second does not count the same drop again.
    auto gone = [this, &connection, socket] {
        if (connection.socket != socket || !running_)
            return;
        if (connection.connected)
            reopen(connection,
                   SimError::ofSlave(SimError::Kind::ConnectionClosed, connection.target.text(), failureOf(*socket)),
                   IdleCut::CountForAll);
        else
            attemptFailed(connection, SimError::ofSlave(SimError::Kind::ConnectionFailed, connection.target.text(),
                                                        failureOf(*socket)));
    };
    connect(socket, &QTcpSocket::errorOccurred, this, gone);
    connect(socket, &QTcpSocket::disconnected, this, gone);
    connection.connectTimeout.start(answerWaitMs(answerTimeoutMs_));
    socket->connectToHost(connection.target.host, quint16(connection.target.port));
}

void SimConnections::closeSocket(Connection& connection)
{
    connection.connected = false;
    if (QTcpSocket* socket = std::exchange(connection.socket, nullptr)) {
        socket->disconnect(this);
        // A reset, not the orderly close (which would still deliver what the system holds, and
        // only then the end): the frames not yet taken by the slave are dropped with it.
        platform::resetOnClose(socket->socketDescriptor());
        socket->abort();
        socket->deleteLater();
    }
}

// An active reconnect timer means this attempt was already counted. The waiting list is left
// alone, so its requests go out when a later attempt succeeds.
void SimConnections::attemptFailed(Connection& connection, const SimError& error)
{
    if (!running_ || connection.reconnect.isActive())
        return;
    connection.connectTimeout.stop();
    closeSocket(connection);
    events_.connectionError(connection.index, error, true);
    connection.reconnect.start(reconnectDelayMs_);
}

void SimConnections::answersArrived(Connection& connection)
{
    std::vector<ModbusTcpSession::Outcome> outcomes;
    connection.session.feed(connection.socket->readAll(), clock_.elapsed(), outcomes);
    for (const ModbusTcpSession::Outcome& outcome : outcomes) {
        if (outcome.request >= 0) {
            events_.answered(outcome.request, outcome.answer, outcome.ends);
        } else {
            // Bytes that no request waited for: every request of the connection counts them,
            // as a failed connection attempt is counted.
            events_.connectionError(connection.index, SimError::malformed(outcome.answer.fault), false);
        }
    }
    // The outcomes above have already ended the requests with the fault, hence Counted: closing
    // adds no second error.
    if (connection.session.broken())
        reopen(connection, SimError::malformed(connection.session.fault()), IdleCut::Counted);
    else
        armAnswerTimer(connection);
}

void SimConnections::answerTimeUp(Connection& connection)
{
    if (!running_)
        return;
    const std::vector<int> expired = connection.session.expire(clock_.elapsed());
    for (int id : expired)
        events_.sendingEnded(id, SimError::of(SimError::Kind::NoAnswer, {answerTimeoutMs_}));
    if (!expired.empty()) {
        // Its frame may still wait in the system's buffers (the link is down, the slave reads
        // nothing): the reset drops it, so that a request counted as unanswered is never carried
        // out later. The others on their way are cut with it and count the reset as their error,
        // as for a drop; with none on its way nothing more is counted than the timeouts.
        reopen(connection,
               SimError::ofSlave(SimError::Kind::ConnectionReset, connection.target.text(), {}, {answerTimeoutMs_}),
               IdleCut::Counted);
    } else if (connection.session.stalled()) {
        reopen(connection, SimError::ofSlave(SimError::Kind::ConnectionStalled, connection.target.text()),
               IdleCut::LogOnly);
    } else {
        armAnswerTimer(connection);
    }
}

void SimConnections::armAnswerTimer(Connection& connection)
{
    const qint64 next = connection.session.nextDeadline();
    if (next < 0) {
        connection.answerTimer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, next - clock_.elapsed());
    // Restarted only for an earlier deadline: with 300 ms to wait, a timer with 500 left is
    // restarted and one with 120 left is kept. Firing early is harmless, since answerTimeUp() then
    // expires nothing and arms it again.
    if (!connection.answerTimer.isActive() || connection.answerTimer.remainingTime() > wait)
        connection.answerTimer.start(int(std::min<qint64>(wait, 0x7FFFFFFF)));
}

void SimConnections::reopen(Connection& connection, const SimError& reason, IdleCut idle)
{
    connection.answerTimer.stop();
    closeSocket(connection);
    // Socket and session are cleared before any event goes out, so a handler sees the connection
    // as down and its requests as ended.
    const std::vector<int> cut = connection.session.reset();
    if (cut.empty() && idle == IdleCut::LogOnly)
        events_.connectionClosed(reason);
    if (cut.empty() && idle == IdleCut::CountForAll) {
        // Dropped while no request was on its way: counted as a failed connection attempt is.
        events_.connectionError(connection.index, reason, false);
    }
    for (int id : cut)
        events_.sendingEnded(id, reason);
    // Checked after the events, since a handler may have called stop().
    if (running_ && !connection.reconnect.isActive())
        connection.reconnect.start(reconnectDelayMs_);
}

} // namespace marvex
