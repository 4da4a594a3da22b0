#include "core/simulate/Simulator.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/AreaMapping.h"

#include <QDataStream>
#include <QDateTime>
#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QVariant>
#include <algorithm>

namespace marvex {

namespace {

// Qt's client takes no answer timeout below this.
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

// The exception code of an exception answer, 0 for any other answer. Read from the answer's
// bytes: Qt keeps the function code with its exception bit in a field of an enumeration that
// has no such value, so its own accessors read a value the type does not hold.
int exceptionCodeOf(const QModbusResponse& response)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << static_cast<const QModbusPdu&>(response);
    return bytes.size() >= 2 && (quint8(bytes[0]) & 0x80) ? quint8(bytes[1]) : 0;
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
    SlaveTarget target;
    QModbusTcpClient* client = nullptr; // owned by the simulator (QObject child)
    std::vector<int> requests;          // the requests sent over it
    std::vector<int> waiting;           // requests due while it was not connected
    QTimer reconnect;
    QTimer connectTimeout;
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
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Simulator::runDue);
    for (std::size_t i = 0; i < setup_.requests.size(); ++i) {
        const SimRequest& r = setup_.requests[i];
        if (!runnable(r) || (r.writes() && !options_.allowWrites))
            continue;
        const SlaveTarget target = targetOf(r.slaveIp, r.port, options_.substitutions);
        auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const auto& c) { return c->target == target; });
        if (found == connections_.end()) {
            connections_.push_back(std::make_unique<Connection>());
            connections_.back()->target = target;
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
    ++run_;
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
        Connection& connection = *c;
        connection.client = new QModbusTcpClient(this);
        connection.client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, connection.target.host);
        connection.client->setConnectionParameter(QModbusDevice::NetworkPortParameter, connection.target.port);
        connection.client->setTimeout(std::max(setup_.answerTimeoutMs, kShortestTimeoutMs));
        connection.client->setNumberOfRetries(0);
        connection.reconnect.setSingleShot(true);
        connection.connectTimeout.setSingleShot(true);
        connection.waiting = connection.requests;
        connection.connected = false;
        connect(&connection.reconnect, &QTimer::timeout, connection.client, [this, &connection] {
            openConnection(connection);
        });
        connect(&connection.connectTimeout, &QTimer::timeout, connection.client, [this, &connection] {
            connectionFailed(connection, messages_.msg(Msg::SimNoAnswer).arg(setup_.answerTimeoutMs));
        });
        connect(connection.client, &QModbusClient::stateChanged, connection.client,
                [this, &connection](QModbusDevice::State state) {
                    if (state == QModbusDevice::ConnectedState) {
                        connection.connectTimeout.stop();
                        connection.connected = true;
                        releaseWaiting(connection);
                    } else if (state == QModbusDevice::UnconnectedState && running_) {
                        connection.connectTimeout.stop();
                        if (connection.connected) {
                            // Dropped: its requests wait for the next connection.
                            connection.connected = false;
                            connection.reconnect.start(options_.reconnectDelayMs);
                        } else if (!connection.reconnect.isActive()) {
                            connectionFailed(connection, connection.client->errorString());
                        }
                    }
                });
        openConnection(connection);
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
        c->reconnect.disconnect();
        c->connectTimeout.disconnect();
        if (c->client) {
            c->client->disconnect(this);
            c->client->disconnect();
            c->client->disconnectDevice();
            delete c->client; // its replies with it
            c->client = nullptr;
        }
        c->connected = false;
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
    const ModbusFunction* f = modbusFunction(r.function);
    QModbusDataUnit unit(f->table, r.address, quint16(r.points));
    QModbusReply* reply = nullptr;
    if (r.writes()) {
        unit.setValues(place.take(output_));
        reply = connection.client->sendWriteRequest(unit, r.unitId);
    } else {
        reply = connection.client->sendReadRequest(unit, r.unitId);
    }
    if (!reply) {
        recordError(request, messages_.msg(Msg::SimAnswerRefused).arg(connection.client->errorString()));
        schedule(request, now + intervalOf(request));
        return;
    }
    const QByteArray sent = status.data;
    const quint64 run = run_;
    const qint64 sentNs = clock_.nsecsElapsed();
    auto finish = [this, request, reply, run, now, sent, sentNs] {
        if (run == run_ && running_ && reply->error() == QModbusDevice::NoError && setup_.requests[std::size_t(request)].writes()) {
            lastSent_[std::size_t(request)] = sent;
            sentOnce_[std::size_t(request)] = true;
        }
        takeAnswer(request, reply, run);
        if (run == run_ && running_ && reply->error() == QModbusDevice::NoError)
            emit answeredAfter(request, (clock_.nsecsElapsed() - sentNs) / 1000);
        reply->deleteLater();
        if (run == run_ && running_) {
            const bool rest = restNext_[std::size_t(request)];
            restNext_[std::size_t(request)] = false;
            const qint64 next = rest ? clock_.elapsed() + options_.failurePauseMs
                                     : std::max(clock_.elapsed(), now + intervalOf(request));
            schedule(request, next);
            armTimer();
        }
    };
    if (reply->isFinished())
        finish();
    else
        connect(reply, &QModbusReply::finished, this, finish);
}

void Simulator::takeAnswer(int request, QModbusReply* reply, quint64 run)
{
    if (run != run_ || !running_)
        return;
    const std::size_t i = std::size_t(request);
    const SimRequest& r = setup_.requests[i];
    SimStatus& status = status_[i];
    switch (reply->error()) {
    case QModbusDevice::NoError: {
        if (!r.writes()) {
            const QModbusDataUnit unit = reply->result();
            if (unit.valueCount() < qsizetype(r.points)) {
                recordError(request, messages_.msg(Msg::SimAnswerRefused)
                                         .arg(messages_.msg(Msg::SimTooFewValues).arg(unit.valueCount()).arg(r.points)));
                return;
            }
            const AreaPlace place = AreaPlace::of(r);
            place.put(input_, unit.values());
            status.data = input_.mid(place.firstByte(), place.byteSpan());
        }
        ++status.answers;
        status.errorsInRow = 0;
        status.state = SimState::Answered;
        status.lastAnswerMs = QDateTime::currentMSecsSinceEpoch();
        return;
    }
    case QModbusDevice::ProtocolError:
        if (const int code = exceptionCodeOf(reply->rawResult())) {
            recordError(request, exceptionText(code), code);
            return;
        }
        break;
    case QModbusDevice::TimeoutError:
        recordError(request, messages_.msg(Msg::SimNoAnswer).arg(setup_.answerTimeoutMs));
        return;
    default:
        break;
    }
    recordError(request, messages_.msg(Msg::SimAnswerRefused).arg(reply->errorString()));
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
    if (!running_ || !connection.client)
        return;
    connection.connected = false;
    connection.connectTimeout.start(std::max(setup_.answerTimeoutMs, kShortestTimeoutMs));
    if (!connection.client->connectDevice())
        connectionFailed(connection, connection.client->errorString());
}

void Simulator::connectionFailed(Connection& connection, const QString& reason)
{
    if (!running_ || connection.reconnect.isActive())
        return;
    connection.connectTimeout.stop();
    const QString text = messages_.msg(Msg::SimConnectionFailed)
                             .arg(connection.target.text(), reason);
    // Each request counts the failed attempt once, as an error of its own.
    for (int request : connection.requests)
        recordError(request, text);
    connection.reconnect.start(options_.reconnectDelayMs);
    if (connection.client->state() != QModbusDevice::UnconnectedState)
        connection.client->disconnectDevice();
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
