#include "core/simulate/SimScheduler.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/AreaPlace.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <utility>

namespace marvex {

namespace {

// Requests sent in one pass of the event loop at the most.
constexpr std::size_t kBatch = 32;

// Whether the request can go on the network at all: its function code is known and the frame
// stays within what Modbus carries. (Write requests go only when writes are allowed; the
// constructor sees to that.)
bool runnable(const SimRequest& r)
{
    const ModbusFunction* f = modbusFunction(r.function);
    return f && fitsModbus(*f, r.address, r.points);
}

// Why a request that is not runnable is not run.
SimError notRunnable(const SimRequest& r)
{
    const ModbusFunction* f = modbusFunction(r.function);
    return f ? SimError::of(SimError::Kind::OutsideProtocol, {r.points, r.address, r.function, f->maxPoints})
             : SimError::of(SimError::Kind::FunctionNotRun, {r.function});
}

SimError errorOf(const ModbusAnswer& answer)
{
    return answer.kind == ModbusAnswer::Kind::Exception ? SimError::of(SimError::Kind::Exception, {answer.exception})
                                                        : SimError::malformed(answer.fault);
}

// An error that says the slave is out of reach, whatever the request asked: its connection
// could not be made, dropped, stalled or took no frame.
bool slaveFailure(SimError::Kind kind)
{
    using Kind = SimError::Kind;
    return kind == Kind::ConnectionFailed || kind == Kind::ConnectionTimedOut || kind == Kind::ConnectionClosed
           || kind == Kind::ConnectionStalled || kind == Kind::SendFailed;
}

bool later(const std::pair<qint64, int>& a, const std::pair<qint64, int>& b)
{
    return a.first > b.first;
}

} // namespace

SimScheduler::SimScheduler(const SimSetup& setup, const SimOptions& options, SimReports reports)
    : setup_(setup)
    , options_(options)
    , reports_(std::move(reports))
    , input_(setup_.inputBytes, '\0')
    , output_(setup_.outputBytes, '\0')
    , connections_(*this, clock_, setup_.answerTimeoutMs, options_.reconnectDelayMs)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { runDue(); });
    runs_.reserve(setup_.requests.size());
    for (std::size_t i = 0; i < setup_.requests.size(); ++i) {
        const SimRequest& r = setup_.requests[i];
        RequestRun& run = runs_.emplace_back(RequestRun{r, {}, {}});
        if (runnable(r) && (!r.writes() || options_.allowWrites)) {
            run.track.connection = connections_.add(targetOf(r.slaveIp, r.port, options_.substitutions), int(i));
            slaves_.resize(std::max(slaves_.size(), std::size_t(run.track.connection) + 1));
        }
    }
    resetTiming();
}

SimScheduler::~SimScheduler()
{
    stop();
}

void SimScheduler::start()
{
    if (running_)
        return;
    running_ = true;
    stoppedAtMs_ = -1;
    firstSendingMs_ = -1;
    clock_.start();
    input_.fill('\0');
    queue_.clear();
    readBack_ = WriteReadBack{};
    std::fill(slaves_.begin(), slaves_.end(), SlaveRun{});
    QSet<QString> slaves;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        RequestRun& run = runs_[i];
        const SimRequest& r = run.request;
        const int connection = run.track.connection;
        run.track = Track{};
        run.track.connection = connection;
        run.status = SimStatus{};
        // Its bytes of the area as they are before any answer: a read's are 0.
        const AreaPlace place = r.place();
        run.status.data = (r.writes() ? output_ : input_).mid(place.firstByte(), place.byteSpan());
        if (!runnable(r)) {
            run.status.state = SimState::NotRun;
            run.status.lastError = notRunnable(r);
            continue;
        }
        if (run.track.connection < 0) {
            run.status.state = SimState::NotSent;
            schedule(int(i), 0);
            continue;
        }
        run.status.state = r.writes() ? SimState::Held : SimState::Waiting;
        // Until its connection is up.
        run.track.queued = true;
        if (r.writes()) {
            ++readBack_.requests;
            slaves.insert(connections_.target(run.track.connection).text());
        }
    }
    readBack_.slaves = int(slaves.size());
    resetTiming();
    writes_ = !options_.allowWrites ? Writes::Off : readBack_.requests > 0 ? Writes::ReadingBack : Writes::Sending;
    connections_.start();
    armTimer();
}

void SimScheduler::stop()
{
    if (!running_)
        return;
    running_ = false;
    stoppedAtMs_ = clock_.elapsed();
    timer_.stop();
    queue_.clear();
    connections_.stop();
}

void SimScheduler::setOutput(int position, const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (position + i >= 0 && position + i < output_.size())
            output_[position + i] = bytes[i];
    }
    // A write held for an unreadable target goes out once its bytes are edited.
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Track& t = runs_[i].track;
        const AreaPlace place = runs_[i].request.place();
        if (!t.heldUntilEdited || place.firstByte() >= position + bytes.size()
            || place.firstByte() + place.byteSpan() <= position)
            continue;
        t.heldUntilEdited = false;
        for (UnreadableTarget& target : readBack_.unreadable)
            if (target.request == int(i))
                target.edited = true;
        if (running_ && writes_ == Writes::Sending)
            schedule(int(i), now);
    }
    armTimer();
}

bool SimScheduler::stale(int request) const
{
    const RequestRun& run = runs_[std::size_t(request)];
    const SimState state = run.status.state;
    if (run.track.connection < 0 || state == SimState::NotSent || state == SimState::NotRun || state == SimState::Held
        || state == SimState::UpToDate || state == SimState::Stopped || (!running_ && stoppedAtMs_ < 0))
        return false;
    const qint64 now = running_ ? clock_.elapsed() : stoppedAtMs_;
    const qint64 since = run.track.answeredAtMs >= 0 ? run.track.answeredAtMs : 0;
    return now - since > intervalOf(run) + answerWaitMs(setup_.answerTimeoutMs);
}

qint64 SimScheduler::elapsedUs() const
{
    if (!running_ && stoppedAtMs_ < 0)
        return 0;
    return running_ ? clock_.nsecsElapsed() / 1000 : stoppedAtMs_ * 1000;
}

// Each request's slave is its connection: one for each target.
void SimScheduler::resetTiming()
{
    std::vector<int> slaveOf;
    std::vector<QString> slaves;
    for (const RequestRun& run : runs_) {
        slaveOf.push_back(run.track.connection);
        while (run.track.connection >= int(slaves.size()))
            slaves.push_back(connections_.target(int(slaves.size())).text());
    }
    timing_.reset(std::move(slaveOf), std::move(slaves));
}

qint64 SimScheduler::sinceFirstSending() const
{
    if (firstSendingMs_ < 0)
        return -1;
    return (running_ ? clock_.elapsed() : stoppedAtMs_) - firstSendingMs_;
}

void SimScheduler::confirmWrites()
{
    if (writes_ != Writes::Confirming)
        return;
    writes_ = Writes::Sending;
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const RequestRun& run = runs_[i];
        if (run.request.writes() && run.track.connection >= 0 && !run.track.heldUntilEdited)
            schedule(int(i), now);
    }
    armTimer();
}

void SimScheduler::declineWrites()
{
    if (writes_ != Writes::Confirming && writes_ != Writes::ReadingBack)
        return;
    writes_ = Writes::Declined;
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        RequestRun& run = runs_[i];
        if (!run.request.writes() || run.track.connection < 0)
            continue;
        run.track.heldUntilEdited = false;
        run.status.state = SimState::NotSent;
        if (run.track.readBack != ReadBack::Pending)
            schedule(int(i), now);
    }
    armTimer();
}

int SimScheduler::intervalOf(const RequestRun& run) const
{
    const int poll = run.request.pollMs;
    return poll > 0 ? poll : std::max(setup_.cyclicDelayMs, 1);
}

void SimScheduler::schedule(int request, qint64 due)
{
    // A request is in the queue, or waiting for its connection, once at the most.
    Track& t = runs_[std::size_t(request)].track;
    if (t.queued)
        return;
    t.queued = true;
    queue_.emplace_back(due, request);
    std::push_heap(queue_.begin(), queue_.end(), later);
}

void SimScheduler::armTimer()
{
    if (!running_ || queue_.empty())
        return;
    const qint64 wait = std::max<qint64>(0, queue_.front().first - clock_.elapsed());
    if (!timer_.isActive() || timer_.remainingTime() > wait)
        timer_.start(int(std::min<qint64>(wait, 0x7FFFFFFF)));
}

void SimScheduler::runDue()
{
    const qint64 now = clock_.elapsed();
    // Requests that become due while this batch is sent wait for the next round; a batch is
    // kept short, so that the event loop serves answers and windows between two batches.
    std::vector<int> due;
    while (!queue_.empty() && queue_.front().first <= now && due.size() < kBatch) {
        std::pop_heap(queue_.begin(), queue_.end(), later);
        due.push_back(queue_.back().second);
        runs_[std::size_t(due.back())].track.queued = false;
        queue_.pop_back();
    }
    for (int request : due) {
        if (!running_)
            return;
        send(request);
    }
    armTimer();
}

void SimScheduler::send(int request)
{
    RequestRun& run = runs_[std::size_t(request)];
    const SimRequest& r = run.request;
    SimStatus& status = run.status;
    Track& t = run.track;
    const AreaPlace place = r.place();
    const qint64 now = clock_.elapsed();
    if (r.writes())
        status.data = output_.mid(place.firstByte(), place.byteSpan());
    if (t.connection < 0 || (r.writes() && writes_ == Writes::Declined)) {
        // A write request while writes are off: evaluated, never sent.
        schedule(request, now + intervalOf(run));
        return;
    }
    if (!connections_.connected(t.connection)) {
        t.queued = true;
        connections_.wait(t.connection, request);
        return;
    }
    if (r.writes() && t.readBack == ReadBack::Pending) {
        sendReadBack(request);
        return;
    }
    if (r.writes() && (writes_ != Writes::Sending || t.heldUntilEdited)) {
        // Held: confirmWrites() or an edit of its bytes schedules it again.
        status.state = SimState::Held;
        return;
    }
    if (r.writes() && r.onChange && t.sentOnce && status.data == t.lastSent) {
        // The slave holds these bytes already, as its read-back or its last answer said.
        status.state = SimState::UpToDate;
        schedule(request, now + intervalOf(run));
        return;
    }
    ModbusAsk ask;
    ask.function = r.function;
    ask.address = r.address;
    ask.points = r.points;
    ask.unit = r.unitId;
    if (r.writes()) {
        ask.values = place.take(output_);
        // Until this sending is answered, what the slave holds is not known.
        t.sentOnce = false;
    }
    t.sending = status.data;
    sendFrame(request, ask);
}

void SimScheduler::sendFrame(int id, const ModbusAsk& ask)
{
    Track& t = runs_[std::size_t(id) % runs_.size()].track;
    t.sentAtMs = clock_.elapsed();
    if (firstSendingMs_ < 0)
        firstSendingMs_ = t.sentAtMs;
    t.sentAtNs = clock_.nsecsElapsed();
    if (id < int(runs_.size()))
        timing_.sent(id, t.sentAtNs / 1000);
    connections_.send(t.connection, id, ask);
}

// Reads the registers or coils a write request would write (function 3 or 1, same address
// and quantity), so that the output area starts from the plant's values.
void SimScheduler::sendReadBack(int request)
{
    const SimRequest& r = runs_[std::size_t(request)].request;
    ModbusAsk ask;
    ask.function = modbusFunction(r.function)->bits ? 1 : 3;
    ask.address = r.address;
    ask.points = r.points;
    ask.unit = r.unitId;
    sendFrame(request + int(runs_.size()), ask);
}

void SimScheduler::answered(int id, const ModbusAnswer& answer, bool ends)
{
    const int count = int(runs_.size());
    if (answer.kind != ModbusAnswer::Kind::Malformed)
        slaveAnswered(id % count);
    if (id >= count) {
        if (!ends) {
            recordError(id - count, errorOf(answer));
            runs_[std::size_t(id - count)].status.state = SimState::Held;
        } else {
            readBackEnded(id - count, &answer, {});
        }
        return;
    }
    takeAnswer(id, answer);
    if (ends)
        nextSending(id);
}

void SimScheduler::sendingEnded(int id, const SimError& error)
{
    const int count = int(runs_.size());
    if (id >= count) {
        readBackEnded(id - count, nullptr, error);
        return;
    }
    if (error.kind == SimError::Kind::NoAnswer)
        timing_.timedOut(id);
    recordError(id, error);
    nextSending(id);
}

void SimScheduler::readBackEnded(int request, const ModbusAnswer* answer, const SimError& error)
{
    RequestRun& run = runs_[std::size_t(request)];
    SimStatus& status = run.status;
    Track& t = run.track;
    if (answer && answer->kind == ModbusAnswer::Kind::Values) {
        const AreaPlace place = run.request.place();
        place.put(output_, answer->values);
        status.data = output_.mid(place.firstByte(), place.byteSpan());
        t.lastSent = status.data;
        t.sentOnce = true; // an on-change write waits for a change of these bytes
        t.readBack = ReadBack::Read;
    } else {
        const SimError why = answer ? errorOf(*answer) : error;
        recordError(request, why);
        t.restNext = false;
        t.readBack = ReadBack::Unreadable;
        t.heldUntilEdited = true;
        readBack_.unreadable.push_back(UnreadableTarget{request, why});
    }
    status.state = writes_ == Writes::Declined ? SimState::NotSent : SimState::Held;
    if (writes_ == Writes::Declined && running_)
        schedule(request, clock_.elapsed() + intervalOf(run));
    readBackProgress();
}

void SimScheduler::readBackProgress()
{
    if (writes_ != Writes::ReadingBack)
        return;
    // The summary counts the targets read and the slaves that answered with them.
    int read = 0;
    QSet<int> answering;
    for (const RequestRun& run : runs_) {
        if (!run.request.writes() || run.track.connection < 0)
            continue;
        if (run.track.readBack == ReadBack::Pending)
            return;
        if (run.track.readBack == ReadBack::Read) {
            ++read;
            answering.insert(run.track.connection);
        }
    }
    readBack_.read = read;
    readBack_.readSlaves = int(answering.size());
    writes_ = Writes::Confirming;
    reports_.writeTargetsRead();
}

void SimScheduler::takeAnswer(int request, const ModbusAnswer& answer)
{
    RequestRun& run = runs_[std::size_t(request)];
    SimStatus& status = run.status;
    Track& t = run.track;
    if (answer.kind != ModbusAnswer::Kind::Values) {
        recordError(request, errorOf(answer));
        return;
    }
    if (run.request.writes()) {
        t.lastSent = t.sending;
        t.sentOnce = true;
    } else {
        const AreaPlace place = run.request.place();
        place.put(input_, answer.values);
        status.data = input_.mid(place.firstByte(), place.byteSpan());
    }
    const qint64 now = clock_.elapsed();
    if ((status.state == SimState::Error || status.state == SimState::Failed) && t.failingSinceMs >= 0) {
        // A request its slave's outage stopped resumes with the slave's line.
        if (!std::exchange(t.quiet, false))
            reports_.logged(SimLogEntry::answeredAgain(request, now - t.failingSinceMs));
        status.lastError = {};
        status.lastException = 0;
    }
    t.failingSinceMs = -1;
    t.answeredAtMs = now;
    ++status.answers;
    status.errorsInRow = 0;
    status.state = SimState::Answered;
    status.lastAnswerMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 roundTripUs = (clock_.nsecsElapsed() - t.sentAtNs) / 1000;
    timing_.answered(request, roundTripUs);
    reports_.answeredAfter(request, roundTripUs);
}

// The sending ended: the request is due again at its poll time after it was sent, or after
// the failure pause once marked failed.
void SimScheduler::nextSending(int request)
{
    if (!running_)
        return;
    RequestRun& run = runs_[std::size_t(request)];
    const bool rest = std::exchange(run.track.restNext, false);
    const qint64 now = clock_.elapsed();
    schedule(request, rest ? now + options_.failurePauseMs : std::max(now, run.track.sentAtMs + intervalOf(run)));
    armTimer();
}

void SimScheduler::recordError(int request, const SimError& error)
{
    RequestRun& run = runs_[std::size_t(request)];
    SimStatus& status = run.status;
    const SimRequest& r = run.request;
    ++status.errors;
    ++status.errorsInRow;
    if (const int code = error.exceptionCode())
        status.lastException = code;
    if (run.track.failingSinceMs < 0)
        run.track.failingSinceMs = clock_.elapsed();
    const bool changed = !(status.lastError == error) || status.state == SimState::Answered;
    const bool quiet = outageCovers(request, error);
    status.lastError = error;
    if (status.state != SimState::Failed)
        status.state = SimState::Error;
    if (changed && !quiet)
        reports_.logged(SimLogEntry::errorOf(request, error));
    if (r.maxErrors > 0 && status.errorsInRow >= r.maxErrors) {
        // Marked failed: its next sending waits for the failure pause. The log says so when it
        // becomes failed, not each time it fails again while resting and trying.
        const bool wasFailed = status.state == SimState::Failed;
        status.state = SimState::Failed;
        status.errorsInRow = 0;
        ++status.timesFailed;
        run.track.restNext = true;
        if (!wasFailed && !quiet)
            reports_.logged(SimLogEntry::markedFailed(request, r.maxErrors, options_.failurePauseMs));
    }
}

bool SimScheduler::outageCovers(int request, const SimError& error)
{
    Track& t = runs_[std::size_t(request)].track;
    if (t.connection < 0)
        return false;
    SlaveRun& slave = slaves_[std::size_t(t.connection)];
    // A sending without an answer says the slave stopped answering only when nothing else of
    // it was answered since that sending went out; otherwise the error is the request's own.
    const bool stopped =
        slaveFailure(error.kind) || (error.kind == SimError::Kind::NoAnswer && slave.answeredAtMs < t.sentAtMs);
    if (!slave.out && stopped) {
        slave.out = true;
        slave.outSinceMs = clock_.elapsed();
        const std::vector<int>& requests = connections_.requests(t.connection);
        for (int r : requests)
            runs_[std::size_t(r)].track.quiet = true;
        reports_.logged(SimLogEntry::slaveOut(connections_.target(t.connection).text(), error, requests));
    }
    // While the slave is out, its requests' errors of reaching it are the outage's. Any other
    // error, or one once the slave answers again, is the request's own: it is logged, and the
    // request's answer after it says so too.
    const bool reaching =
        stopped || error.kind == SimError::Kind::ConnectionReset || error.kind == SimError::Kind::NoAnswer;
    if (!(slave.out && reaching))
        t.quiet = false;
    return t.quiet;
}

void SimScheduler::slaveAnswered(int request)
{
    const int connection = runs_[std::size_t(request)].track.connection;
    if (connection < 0)
        return;
    SlaveRun& slave = slaves_[std::size_t(connection)];
    const qint64 now = clock_.elapsed();
    slave.answeredAtMs = now;
    if (std::exchange(slave.out, false))
        reports_.logged(SimLogEntry::slaveBack(connections_.target(connection).text(), now - slave.outSinceMs));
}

void SimScheduler::connectionUp(int connection, bool again, const std::vector<int>& waiting)
{
    if (again && writes_ == Writes::Sending) {
        // The slave may have restarted while the connection was down: its on-change writes go
        // out again.
        for (int request : connections_.requests(connection))
            runs_[std::size_t(request)].track.sentOnce = false;
    }
    const qint64 now = clock_.elapsed();
    for (int request : waiting) {
        // A request that failed on the connection attempts rests before it is sent.
        Track& t = runs_[std::size_t(request)].track;
        const bool rest = std::exchange(t.restNext, false);
        t.queued = false;
        schedule(request, rest ? now + options_.failurePauseMs : now);
    }
    armTimer();
}

void SimScheduler::connectionError(int connection, const SimError& error, bool attempt)
{
    // Each request counts the error once, as an error of its own; a write request whose target
    // was still to be read back finds it unreadable when the connection could not be made.
    for (int request : connections_.requests(connection)) {
        const RequestRun& run = runs_[std::size_t(request)];
        if (attempt && writes_ == Writes::ReadingBack && run.request.writes()
            && run.track.readBack == ReadBack::Pending)
            readBackEnded(request, nullptr, error);
        else
            recordError(request, error);
    }
}

void SimScheduler::connectionClosed(const SimError& error)
{
    reports_.logged(SimLogEntry::errorOf(-1, error));
}

} // namespace marvex
