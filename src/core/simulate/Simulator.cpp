#include "core/simulate/Simulator.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/AreaMapping.h"

#include <QDateTime>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace marvex {

namespace {

// The shortest answer timeout the simulator waits: a timeout of 0 would end every request
// before its answer could come.
constexpr int kShortestTimeoutMs = 10;
// Requests sent in one pass of the event loop at the most.
constexpr std::size_t kBatch = 32;

struct ExceptionName {
    int code;
    Msg name;
};

constexpr ExceptionName kExceptionNames[] = {
    {0x01, Msg::SimExceptionIllegalFunction},     {0x02, Msg::SimExceptionIllegalDataAddress},
    {0x03, Msg::SimExceptionIllegalDataValue},    {0x04, Msg::SimExceptionServerDeviceFailure},
    {0x05, Msg::SimExceptionAcknowledge},         {0x06, Msg::SimExceptionServerDeviceBusy},
    {0x08, Msg::SimExceptionMemoryParityError},   {0x0A, Msg::SimExceptionGatewayPathUnavailable},
    {0x0B, Msg::SimExceptionGatewayTargetFailed},
};

// Whether the request can go on the network at all: its function code is known and the frame
// stays within what Modbus carries. (Write requests go only when writes are allowed; the
// connections see to that.)
bool runnable(const SimRequest& r)
{
    const ModbusFunction* f = modbusFunction(r.function);
    return f && fitsModbus(*f, r.address, r.points);
}

struct StateInfo {
    SimState state;
    const char* word;
    Msg text;
};

constexpr StateInfo kStates[] = {
    {SimState::Stopped, "stopped", Msg::SimStateStopped},     {SimState::Waiting, "waiting", Msg::SimStateWaiting},
    {SimState::Answered, "answered", Msg::SimStateAnswered},  {SimState::Error, "error", Msg::SimStateError},
    {SimState::Failed, "failed", Msg::SimStateFailed},        {SimState::NotSent, "not-sent", Msg::SimStateNotSent},
    {SimState::NotRun, "not-run", Msg::SimStateNotRun},       {SimState::Held, "held", Msg::SimStateHeld},
};

const StateInfo& stateInfo(SimState state)
{
    for (const StateInfo& s : kStates) {
        if (s.state == state)
            return s;
    }
    return kStates[0];
}

bool later(const std::pair<qint64, int>& a, const std::pair<qint64, int>& b)
{
    return a.first > b.first;
}

} // namespace

const char* simStateWord(SimState state)
{
    return stateInfo(state).word;
}

struct Simulator::Connection {
    Connection(const MessageTable& messages, int answerTimeoutMs)
        : session(messages, answerTimeoutMs)
    {
    }
    SlaveTarget target;
    QTcpSocket* socket = nullptr; // one for each attempt; owned by the simulator (QObject child)
    ModbusTcpSession session;
    std::vector<int> requests;    // the requests sent over it
    std::vector<int> waiting;     // requests due while it was not connected
    QTimer reconnect;
    QTimer connectTimeout;
    QTimer answerTimer;           // the next answer deadline or stall of the session
    bool connected = false;
    bool everConnected = false;   // in this run
};

Simulator::Simulator(SimSetup setup, SimOptions options, const MessageTable& messages, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , options_(std::move(options))
    , messages_(messages)
    , input_(setup_.inputBytes, '\0')
    , output_(setup_.outputBytes, '\0')
    , status_(setup_.requests.size())
    , track_(setup_.requests.size())
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Simulator::runDue);
    const int timeout = std::max(setup_.answerTimeoutMs, kShortestTimeoutMs);
    for (std::size_t i = 0; i < setup_.requests.size(); ++i) {
        const SimRequest& r = setup_.requests[i];
        if (!runnable(r) || (r.writes() && !options_.allowWrites))
            continue;
        const SlaveTarget target = targetOf(r.slaveIp, r.port, options_.substitutions);
        auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const auto& c) { return c->target == target; });
        if (found == connections_.end()) {
            auto connection = std::make_unique<Connection>(messages_, timeout);
            connection->target = target;
            Connection& c = *connection;
            c.reconnect.setSingleShot(true);
            c.connectTimeout.setSingleShot(true);
            c.answerTimer.setSingleShot(true);
            c.answerTimer.setTimerType(Qt::PreciseTimer);
            connect(&c.reconnect, &QTimer::timeout, this, [this, &c] { openConnection(c); });
            connect(&c.connectTimeout, &QTimer::timeout, this, [this, &c] {
                connectionFailed(c, messages_.msg(Msg::SimNoAnswer).arg(setup_.answerTimeoutMs));
            });
            connect(&c.answerTimer, &QTimer::timeout, this, [this, &c] { answerTimeUp(c); });
            connections_.push_back(std::move(connection));
            found = connections_.end() - 1;
        }
        (*found)->requests.push_back(int(i));
        track_[i].connection = int(found - connections_.begin());
    }
}

Simulator::~Simulator()
{
    stop();
}

void Simulator::start()
{
    if (running_)
        return;
    running_ = true;
    stoppedAtMs_ = -1;
    clock_.start();
    input_.fill('\0');
    queue_.clear();
    readBack_ = WriteReadBack{};
    QStringList slaves;
    for (std::size_t i = 0; i < status_.size(); ++i) {
        const SimRequest& r = setup_.requests[i];
        Track& t = track_[i];
        const int connection = t.connection;
        t = Track{};
        t.connection = connection;
        status_[i] = SimStatus{};
        if (!runnable(r)) {
            status_[i].state = SimState::NotRun;
            const ModbusFunction* f = modbusFunction(r.function);
            status_[i].lastError = f ? messages_.msg(Msg::SimOutsideProtocol)
                                           .arg(r.points)
                                           .arg(r.address)
                                           .arg(r.function)
                                           .arg(f->maxPoints)
                                     : messages_.msg(Msg::SimFunctionNotRun).arg(r.function);
            continue;
        }
        if (connection < 0) {
            status_[i].state = SimState::NotSent;
            schedule(int(i), 0);
            continue;
        }
        status_[i].state = r.writes() ? SimState::Held : SimState::Waiting;
        if (r.writes()) {
            ++readBack_.requests;
            const QString target = connections_[std::size_t(connection)]->target.text();
            if (!slaves.contains(target))
                slaves << target;
        }
    }
    readBack_.slaves = int(slaves.size());
    writes_ = !options_.allowWrites ? Writes::Off : readBack_.requests > 0 ? Writes::ReadingBack : Writes::Sending;
    for (auto& c : connections_) {
        c->waiting = c->requests;
        for (int request : c->requests)
            track_[std::size_t(request)].queued = true;
        c->connected = false;
        c->everConnected = false;
        openConnection(*c);
    }
    armTimer();
}

void Simulator::stop()
{
    if (!running_)
        return;
    running_ = false;
    stoppedAtMs_ = clock_.elapsed();
    timer_.stop();
    queue_.clear();
    for (auto& c : connections_) {
        c->reconnect.stop();
        c->connectTimeout.stop();
        c->answerTimer.stop();
        closeSocket(*c);
        c->session.reset();
        c->waiting.clear();
    }
}

void Simulator::setOutput(int position, const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (position + i >= 0 && position + i < output_.size())
            output_[position + i] = bytes[i];
    }
    // A write held for an unreadable target goes out once its bytes are edited.
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < track_.size(); ++i) {
        Track& t = track_[i];
        const AreaPlace place = AreaPlace::of(setup_.requests[i]);
        if (!t.heldUntilEdited || place.firstByte() >= position + bytes.size()
            || place.firstByte() + place.byteSpan() <= position)
            continue;
        t.heldUntilEdited = false;
        if (running_ && writes_ == Writes::Sending)
            schedule(int(i), now);
    }
    armTimer();
}

bool Simulator::stale(int request) const
{
    const std::size_t i = std::size_t(request);
    const Track& t = track_[i];
    const SimState state = status_[i].state;
    if (t.connection < 0 || state == SimState::NotSent || state == SimState::NotRun || state == SimState::Held
        || state == SimState::Stopped || (!running_ && stoppedAtMs_ < 0))
        return false;
    const qint64 now = running_ ? clock_.elapsed() : stoppedAtMs_;
    const qint64 since = t.answeredAtMs >= 0 ? t.answeredAtMs : 0;
    return now - since > intervalOf(request) + std::max(setup_.answerTimeoutMs, kShortestTimeoutMs);
}

void Simulator::confirmWrites()
{
    if (writes_ != Writes::Confirming)
        return;
    writes_ = Writes::Sending;
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < track_.size(); ++i)
        if (setup_.requests[i].writes() && track_[i].connection >= 0 && !track_[i].heldUntilEdited)
            schedule(int(i), now);
    armTimer();
}

void Simulator::declineWrites()
{
    if (writes_ != Writes::Confirming && writes_ != Writes::ReadingBack)
        return;
    writes_ = Writes::Declined;
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < track_.size(); ++i) {
        if (!setup_.requests[i].writes() || track_[i].connection < 0)
            continue;
        track_[i].heldUntilEdited = false;
        status_[i].state = SimState::NotSent;
        if (track_[i].readBack != ReadBack::Pending)
            schedule(int(i), now);
    }
    armTimer();
}

int Simulator::intervalOf(int request) const
{
    const int poll = setup_.requests[std::size_t(request)].pollMs;
    return poll > 0 ? poll : std::max(setup_.cyclicDelayMs, 1);
}

void Simulator::schedule(int request, qint64 due)
{
    // A request is in the queue, or waiting for its connection, once at the most.
    Track& t = track_[std::size_t(request)];
    if (t.queued)
        return;
    t.queued = true;
    queue_.emplace_back(due, request);
    std::push_heap(queue_.begin(), queue_.end(), later);
}

void Simulator::armTimer()
{
    if (!running_ || queue_.empty())
        return;
    const qint64 wait = std::max<qint64>(0, queue_.front().first - clock_.elapsed());
    if (!timer_.isActive() || timer_.remainingTime() > wait)
        timer_.start(int(std::min<qint64>(wait, 0x7FFFFFFF)));
}

void Simulator::runDue()
{
    const qint64 now = clock_.elapsed();
    // Requests that become due while this batch is sent wait for the next round; a batch is
    // kept short, so that the event loop serves answers and windows between two batches.
    std::vector<int> due;
    while (!queue_.empty() && queue_.front().first <= now && due.size() < kBatch) {
        std::pop_heap(queue_.begin(), queue_.end(), later);
        due.push_back(queue_.back().second);
        track_[std::size_t(due.back())].queued = false;
        queue_.pop_back();
    }
    for (int request : due) {
        if (!running_)
            return;
        send(request);
    }
    armTimer();
}

void Simulator::send(int request)
{
    const std::size_t i = std::size_t(request);
    const SimRequest& r = setup_.requests[i];
    SimStatus& status = status_[i];
    Track& t = track_[i];
    const AreaPlace place = AreaPlace::of(r);
    const qint64 now = clock_.elapsed();
    if (r.writes())
        status.data = output_.mid(place.firstByte(), place.byteSpan());
    if (t.connection < 0 || (r.writes() && writes_ == Writes::Declined)) {
        // A write request while writes are off: evaluated, never sent.
        schedule(request, now + intervalOf(request));
        return;
    }
    Connection& connection = *connections_[std::size_t(t.connection)];
    if (!connection.connected) {
        t.queued = true;
        connection.waiting.push_back(request);
        return;
    }
    if (r.writes() && t.readBack == ReadBack::Pending) {
        sendReadBack(request, connection);
        return;
    }
    if (r.writes() && (writes_ != Writes::Sending || t.heldUntilEdited)) {
        // Held: confirmWrites() or an edit of its bytes schedules it again.
        status.state = SimState::Held;
        return;
    }
    if (r.writes() && r.onChange && t.sentOnce && status.data == t.lastSent) {
        schedule(request, now + intervalOf(request));
        return;
    }
    ModbusAsk ask;
    ask.function = r.function;
    ask.address = r.address;
    ask.points = r.points;
    ask.unit = r.unitId;
    if (r.writes())
        ask.values = place.take(output_);
    t.sending = status.data;
    sendFrame(connection, request, ask);
}

void Simulator::sendFrame(Connection& connection, int id, const ModbusAsk& ask)
{
    Track& t = track_[std::size_t(id % int(track_.size()))];
    const qint64 now = clock_.elapsed();
    t.sentAtMs = now;
    t.sentAtNs = clock_.nsecsElapsed();
    const QByteArray frame =
        connection.session.send(id, ask, now + std::max(setup_.answerTimeoutMs, kShortestTimeoutMs));
    if (connection.socket->write(frame) != frame.size()) {
        reopen(connection, messages_.msg(Msg::SimAnswerRefused).arg(connection.socket->errorString()),
               IdleCut::CountForAll);
        return;
    }
    armAnswerTimer(connection);
}

// Reads the registers or coils a write request would write (function 3 or 1, same address
// and quantity), so that the output area starts from the plant's values.
void Simulator::sendReadBack(int request, Connection& connection)
{
    const SimRequest& r = setup_.requests[std::size_t(request)];
    ModbusAsk ask;
    ask.function = modbusFunction(r.function)->bits ? 1 : 3;
    ask.address = r.address;
    ask.points = r.points;
    ask.unit = r.unitId;
    sendFrame(connection, request + int(track_.size()), ask);
}

void Simulator::takeOutcome(int id, const ModbusAnswer& answer, bool ends)
{
    const int count = int(track_.size());
    if (id >= count) {
        if (!ends) {
            recordError(id - count, answer.fault);
            status_[std::size_t(id - count)].state = SimState::Held;
        } else {
            readBackEnded(id - count, &answer, {});
        }
        return;
    }
    takeAnswer(id, answer);
    if (ends)
        sendingEnded(id);
}

void Simulator::takeFailure(int id, const QString& text)
{
    const int count = int(track_.size());
    if (id >= count) {
        readBackEnded(id - count, nullptr, text);
        return;
    }
    recordError(id, text);
    sendingEnded(id);
}

void Simulator::readBackEnded(int request, const ModbusAnswer* answer, const QString& error)
{
    const std::size_t i = std::size_t(request);
    const SimRequest& r = setup_.requests[i];
    SimStatus& status = status_[i];
    Track& t = track_[i];
    if (answer && answer->kind == ModbusAnswer::Kind::Values) {
        const AreaPlace place = AreaPlace::of(r);
        place.put(output_, answer->values);
        status.data = output_.mid(place.firstByte(), place.byteSpan());
        t.lastSent = status.data;
        t.sentOnce = true; // an on-change write waits for a change of these bytes
        t.readBack = ReadBack::Read;
    } else {
        const QString text = !answer ? error
                             : answer->kind == ModbusAnswer::Kind::Exception ? exceptionText(answer->exception)
                                                                             : answer->fault;
        recordError(request, text, answer && answer->kind == ModbusAnswer::Kind::Exception ? answer->exception : 0);
        t.restNext = false;
        t.readBack = ReadBack::Unreadable;
        t.heldUntilEdited = true;
        readBack_.unreadable << messages_.msg(Msg::SimUnreadableTarget).arg(requestName(request), text);
    }
    status.state = writes_ == Writes::Declined ? SimState::NotSent : SimState::Held;
    if (writes_ == Writes::Declined && running_)
        schedule(request, clock_.elapsed() + intervalOf(request));
    readBackProgress();
}

void Simulator::readBackProgress()
{
    if (writes_ != Writes::ReadingBack)
        return;
    for (std::size_t i = 0; i < track_.size(); ++i)
        if (setup_.requests[i].writes() && track_[i].connection >= 0 && track_[i].readBack == ReadBack::Pending)
            return;
    writes_ = Writes::Confirming;
    emit writeTargetsRead();
}

void Simulator::takeAnswer(int request, const ModbusAnswer& answer)
{
    const std::size_t i = std::size_t(request);
    const SimRequest& r = setup_.requests[i];
    SimStatus& status = status_[i];
    Track& t = track_[i];
    switch (answer.kind) {
    case ModbusAnswer::Kind::Values: {
        if (r.writes()) {
            t.lastSent = t.sending;
            t.sentOnce = true;
        } else {
            const AreaPlace place = AreaPlace::of(r);
            place.put(input_, answer.values);
            status.data = input_.mid(place.firstByte(), place.byteSpan());
        }
        const qint64 now = clock_.elapsed();
        if ((status.state == SimState::Error || status.state == SimState::Failed) && t.failingSinceMs >= 0) {
            emit errorLogged(messages_.msg(Msg::SimAnsweredAgain).arg(requestName(request), durationText(now - t.failingSinceMs)));
            status.lastError.clear();
            status.lastException = 0;
        }
        t.failingSinceMs = -1;
        t.answeredAtMs = now;
        ++status.answers;
        status.errorsInRow = 0;
        status.state = SimState::Answered;
        status.lastAnswerMs = QDateTime::currentMSecsSinceEpoch();
        emit answeredAfter(request, (clock_.nsecsElapsed() - t.sentAtNs) / 1000);
        break;
    }
    case ModbusAnswer::Kind::Exception:
        recordError(request, exceptionText(answer.exception), answer.exception);
        break;
    case ModbusAnswer::Kind::Malformed:
        recordError(request, answer.fault);
        break;
    }
}

void Simulator::sendingEnded(int request)
{
    if (!running_)
        return;
    Track& t = track_[std::size_t(request)];
    const bool rest = t.restNext;
    t.restNext = false;
    const qint64 now = clock_.elapsed();
    schedule(request, rest ? now + options_.failurePauseMs : std::max(now, t.sentAtMs + intervalOf(request)));
    armTimer();
}

void Simulator::recordError(int request, const QString& text, int exception)
{
    SimStatus& status = status_[std::size_t(request)];
    Track& t = track_[std::size_t(request)];
    const SimRequest& r = setup_.requests[std::size_t(request)];
    ++status.errors;
    ++status.errorsInRow;
    if (exception)
        status.lastException = exception;
    if (t.failingSinceMs < 0)
        t.failingSinceMs = clock_.elapsed();
    const bool changed = status.lastError != text || status.state == SimState::Answered;
    status.lastError = text;
    if (status.state != SimState::Failed)
        status.state = SimState::Error;
    if (changed)
        emit errorLogged(QStringLiteral("%1: %2").arg(requestName(request), text));
    if (r.maxErrors > 0 && status.errorsInRow >= r.maxErrors) {
        // Marked failed: its next sending waits for the failure pause. The log says so when it
        // becomes failed, not each time it fails again while resting and trying.
        const bool wasFailed = status.state == SimState::Failed;
        status.state = SimState::Failed;
        status.errorsInRow = 0;
        ++status.timesFailed;
        t.restNext = true;
        if (!wasFailed)
            emit errorLogged(messages_.msg(Msg::SimPaused)
                                 .arg(requestName(request))
                                 .arg(r.maxErrors)
                                 .arg(options_.failurePauseMs));
    }
}

void Simulator::openConnection(Connection& connection)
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
        if (connection.everConnected && writes_ == Writes::Sending) {
            // The slave may have restarted while the connection was down: its on-change
            // writes go out again.
            for (int request : connection.requests)
                track_[std::size_t(request)].sentOnce = false;
        }
        connection.everConnected = true;
        releaseWaiting(connection);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, &connection, socket] {
        if (connection.socket == socket)
            answersArrived(connection);
    });
    auto gone = [this, &connection, socket] {
        if (connection.socket != socket || !running_)
            return;
        if (connection.connected)
            reopen(connection, messages_.msg(Msg::SimConnectionClosed).arg(connection.target.text(), socket->errorString()),
                   IdleCut::CountForAll);
        else
            connectionFailed(connection, socket->errorString());
    };
    connect(socket, &QTcpSocket::errorOccurred, this, gone);
    connect(socket, &QTcpSocket::disconnected, this, gone);
    connection.connectTimeout.start(std::max(setup_.answerTimeoutMs, kShortestTimeoutMs));
    socket->connectToHost(connection.target.host, quint16(connection.target.port));
}

void Simulator::closeSocket(Connection& connection)
{
    connection.connected = false;
    if (QTcpSocket* socket = std::exchange(connection.socket, nullptr)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void Simulator::connectionFailed(Connection& connection, const QString& reason)
{
    if (!running_ || connection.reconnect.isActive())
        return;
    connection.connectTimeout.stop();
    closeSocket(connection);
    const QString text = messages_.msg(Msg::SimConnectionFailed).arg(connection.target.text(), reason);
    // Each request counts the failed attempt once, as an error of its own; a write request
    // whose target was still to be read back finds it unreadable.
    for (int request : connection.requests) {
        if (writes_ == Writes::ReadingBack && setup_.requests[std::size_t(request)].writes()
            && track_[std::size_t(request)].readBack == ReadBack::Pending)
            readBackEnded(request, nullptr, text);
        else
            recordError(request, text);
    }
    connection.reconnect.start(options_.reconnectDelayMs);
}

void Simulator::answersArrived(Connection& connection)
{
    std::vector<ModbusTcpSession::Outcome> outcomes;
    connection.session.feed(connection.socket->readAll(), clock_.elapsed(), outcomes);
    for (const ModbusTcpSession::Outcome& outcome : outcomes) {
        if (outcome.request >= 0) {
            takeOutcome(outcome.request, outcome.answer, outcome.ends);
        } else {
            // Bytes that no request waited for: every request of the connection counts them,
            // as a failed connection attempt is counted.
            for (int request : connection.requests)
                recordError(request, outcome.answer.fault);
        }
    }
    if (connection.session.broken())
        reopen(connection, connection.session.fault(), IdleCut::Counted);
    else
        armAnswerTimer(connection);
}

void Simulator::answerTimeUp(Connection& connection)
{
    if (!running_)
        return;
    for (int id : connection.session.expire(clock_.elapsed()))
        takeFailure(id, messages_.msg(Msg::SimNoAnswer).arg(setup_.answerTimeoutMs));
    if (connection.session.stalled())
        reopen(connection, messages_.msg(Msg::SimConnectionClosed).arg(connection.target.text(), messages_.msg(Msg::SimStalled)),
               IdleCut::LogOnly);
    else
        armAnswerTimer(connection);
}

void Simulator::armAnswerTimer(Connection& connection)
{
    const qint64 next = connection.session.nextDeadline();
    if (next < 0) {
        connection.answerTimer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, next - clock_.elapsed());
    if (!connection.answerTimer.isActive() || connection.answerTimer.remainingTime() > wait)
        connection.answerTimer.start(int(std::min<qint64>(wait, 0x7FFFFFFF)));
}

void Simulator::reopen(Connection& connection, const QString& reason, IdleCut idle)
{
    connection.answerTimer.stop();
    closeSocket(connection);
    const std::vector<int> cut = connection.session.reset();
    if (cut.empty() && idle == IdleCut::LogOnly)
        emit errorLogged(reason);
    if (cut.empty() && idle == IdleCut::CountForAll) {
        // Dropped while no request was on its way: counted as a failed connection attempt is.
        for (int request : connection.requests)
            recordError(request, reason);
    }
    for (int id : cut)
        takeFailure(id, reason);
    if (running_ && !connection.reconnect.isActive())
        connection.reconnect.start(options_.reconnectDelayMs);
}

void Simulator::releaseWaiting(Connection& connection)
{
    const qint64 now = clock_.elapsed();
    for (int request : connection.waiting) {
        // A request that failed on the connection attempts rests before it is sent.
        Track& t = track_[std::size_t(request)];
        const bool rest = t.restNext;
        t.restNext = false;
        t.queued = false;
        schedule(request, rest ? now + options_.failurePauseMs : now);
    }
    connection.waiting.clear();
    armTimer();
}

QString Simulator::durationText(qint64 ms) const
{
    if (ms < 1000)
        return messages_.msg(Msg::SimDurationMs).arg(ms);
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return messages_.msg(Msg::SimDurationS).arg(seconds);
    if (seconds < 3600)
        return messages_.msg(Msg::SimDurationMinS).arg(seconds / 60).arg(seconds % 60);
    return messages_.msg(Msg::SimDurationHMin).arg(seconds / 3600).arg(seconds / 60 % 60);
}

QString Simulator::requestName(int request) const
{
    const SimRequest& r = setup_.requests[std::size_t(request)];
    return messages_.msg(Msg::SimRequestName)
        .arg(messages_.msg(r.list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList))
        .arg(r.row);
}

QString Simulator::stateText(int request) const
{
    const SimStatus& status = status_[std::size_t(request)];
    const QString text = messages_.msg(stateInfo(status.state).text);
    return status.state == SimState::Failed && status.timesFailed > 1
               ? messages_.msg(Msg::SimTimesFailed).arg(text).arg(status.timesFailed)
               : text;
}

QString Simulator::exceptionText(int code) const
{
    Msg name = Msg::SimExceptionUnknown;
    for (const ExceptionName& e : kExceptionNames) {
        if (e.code == code)
            name = e.name;
    }
    return messages_.msg(Msg::SimException)
        .arg(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(), messages_.msg(name));
}

QString Simulator::functionText(int function) const
{
    const ModbusFunction* f = modbusFunction(function);
    return f ? messages_.msg(f->name) : QString::number(function);
}

QString Simulator::targetText(int request) const
{
    const SimRequest& r = setup_.requests[std::size_t(request)];
    return targetOf(r.slaveIp, r.port, options_.substitutions).text();
}

} // namespace marvex
