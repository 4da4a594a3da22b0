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
    {SimState::NotRun, "not-run", Msg::SimStateNotRun},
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
};

Simulator::Simulator(SimSetup setup, SimOptions options, const MessageTable& messages, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , options_(std::move(options))
    , messages_(messages)
    , input_(setup_.inputBytes, '\0')
    , output_(setup_.outputBytes, '\0')
    , status_(setup_.requests.size())
    , connectionOf_(setup_.requests.size(), -1)
    , lastSent_(setup_.requests.size())
    , sentOnce_(setup_.requests.size(), false)
    , restNext_(setup_.requests.size(), false)
    , sending_(setup_.requests.size())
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
        connectionOf_[i] = int(found - connections_.begin());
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
    clock_.start();
    input_.fill('\0');
    queue_.clear();
    for (std::size_t i = 0; i < status_.size(); ++i) {
        const SimRequest& r = setup_.requests[i];
        status_[i] = SimStatus{};
        sentOnce_[i] = false;
        restNext_[i] = false;
        lastSent_[i].clear();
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
        status_[i].state = connectionOf_[i] < 0 ? SimState::NotSent : SimState::Waiting;
        if (connectionOf_[i] < 0)
            schedule(int(i), 0);
    }
    for (auto& c : connections_) {
        c->waiting = c->requests;
        c->connected = false;
        openConnection(*c);
    }
    armTimer();
}

void Simulator::stop()
{
    if (!running_)
        return;
    running_ = false;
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
}

int Simulator::intervalOf(int request) const
{
    const int poll = setup_.requests[std::size_t(request)].pollMs;
    return poll > 0 ? poll : std::max(setup_.cyclicDelayMs, 1);
}

void Simulator::schedule(int request, qint64 due)
{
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
    const AreaPlace place = AreaPlace::of(r);
    const qint64 now = clock_.elapsed();
    if (r.writes())
        status.data = output_.mid(place.firstByte(), place.byteSpan());
    if (connectionOf_[i] < 0) {
        // A write request while writes are off: evaluated, never sent.
        schedule(request, now + intervalOf(request));
        return;
    }
    Connection& connection = *connections_[std::size_t(connectionOf_[i])];
    if (!connection.connected) {
        connection.waiting.push_back(request);
        return;
    }
    if (r.writes() && r.onChange && sentOnce_[i] && status.data == lastSent_[i]) {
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
    const int timeout = std::max(setup_.answerTimeoutMs, kShortestTimeoutMs);
    sending_[i] = Sending{now, clock_.nsecsElapsed(), status.data};
    const QByteArray frame = connection.session.send(request, ask, now + timeout);
    if (connection.socket->write(frame) != frame.size()) {
        reopen(connection, messages_.msg(Msg::SimAnswerRefused).arg(connection.socket->errorString()),
               IdleCut::CountForAll);
        return;
    }
    armAnswerTimer(connection);
}

void Simulator::takeAnswer(int request, const ModbusAnswer& answer)
{
    const std::size_t i = std::size_t(request);
    const SimRequest& r = setup_.requests[i];
    SimStatus& status = status_[i];
    switch (answer.kind) {
    case ModbusAnswer::Kind::Values: {
        if (r.writes()) {
            lastSent_[i] = sending_[i].data;
            sentOnce_[i] = true;
        } else {
            const AreaPlace place = AreaPlace::of(r);
            place.put(input_, answer.values);
            status.data = input_.mid(place.firstByte(), place.byteSpan());
        }
        ++status.answers;
        status.errorsInRow = 0;
        status.state = SimState::Answered;
        status.lastAnswerMs = QDateTime::currentMSecsSinceEpoch();
        emit answeredAfter(request, (clock_.nsecsElapsed() - sending_[i].atNs) / 1000);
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
    const bool rest = restNext_[std::size_t(request)];
    restNext_[std::size_t(request)] = false;
    const qint64 now = clock_.elapsed();
    schedule(request, rest ? now + options_.failurePauseMs
                           : std::max(now, sending_[std::size_t(request)].atMs + intervalOf(request)));
    armTimer();
}

void Simulator::recordError(int request, const QString& text, int exception)
{
    SimStatus& status = status_[std::size_t(request)];
    const SimRequest& r = setup_.requests[std::size_t(request)];
    ++status.errors;
    ++status.errorsInRow;
    if (exception)
        status.lastException = exception;
    const bool changed = status.lastError != text || status.state == SimState::Answered;
    status.lastError = text;
    if (status.state != SimState::Failed)
        status.state = SimState::Error;
    if (changed)
        emit errorLogged(QStringLiteral("%1: %2").arg(requestName(request), text));
    if (r.maxErrors > 0 && status.errorsInRow >= r.maxErrors) {
        // Marked failed: its next sending waits for the failure pause.
        status.state = SimState::Failed;
        status.errorsInRow = 0;
        restNext_[std::size_t(request)] = true;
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
    // Each request counts the failed attempt once, as an error of its own.
    for (int request : connection.requests)
        recordError(request, text);
    connection.reconnect.start(options_.reconnectDelayMs);
}

void Simulator::answersArrived(Connection& connection)
{
    std::vector<ModbusTcpSession::Outcome> outcomes;
    connection.session.feed(connection.socket->readAll(), clock_.elapsed(), outcomes);
    for (const ModbusTcpSession::Outcome& outcome : outcomes) {
        if (outcome.request >= 0) {
            takeAnswer(outcome.request, outcome.answer);
            if (outcome.ends)
                sendingEnded(outcome.request);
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
    for (int request : connection.session.expire(clock_.elapsed())) {
        recordError(request, messages_.msg(Msg::SimNoAnswer).arg(setup_.answerTimeoutMs));
        sendingEnded(request);
    }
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
    for (int request : cut) {
        recordError(request, reason);
        sendingEnded(request);
    }
    if (running_ && !connection.reconnect.isActive())
        connection.reconnect.start(options_.reconnectDelayMs);
}

void Simulator::releaseWaiting(Connection& connection)
{
    const qint64 now = clock_.elapsed();
    for (int request : connection.waiting) {
        // A request that failed on the connection attempts rests before it is sent.
        const bool rest = restNext_[std::size_t(request)];
        restNext_[std::size_t(request)] = false;
        schedule(request, rest ? now + options_.failurePauseMs : now);
    }
    connection.waiting.clear();
    armTimer();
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
    return messages_.msg(stateInfo(status_[std::size_t(request)].state).text);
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
