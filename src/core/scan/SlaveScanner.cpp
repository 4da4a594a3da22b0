/*
 * Scans a slave as a state machine driven by connection events and one timer, with at most one
 * read on its way. A cycle runs from scheduleNext, which arms the timer, through sendNext and
 * nextRead, which pick and send the read, to take, which hands the answer to the current phase and
 * schedules again. The phases go from probing units through the identification to the addresses,
 * and the position members tell nextRead what to ask. When the connection is down, waiting_ holds
 * the cycle until connectionUp resumes it. Ends other than Running are set in finish.
 */
#include "core/scan/SlaveScanner.h"

#include "core/params/CommunicationParameters.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace marvex {

namespace {

// A connection lost (dropped or failed) this many times in a row before a read could be sent
// over it ends the scan.
constexpr int kLossesEndingTheScan = 3;
// In the address scan, this many reads in a row with no answer at all (none in time, cut by a
// drop, or one that cannot be used) end it: the slave stopped answering.
constexpr int kUnansweredEndingTheScan = 32;
// A lost connection is opened again after the interval of the rate bound, at least this long.
constexpr int kReconnectDelayMs = 50;
// The identification follows "more follows" at most this many times for each read device id code.
constexpr int kIdentificationRounds = 8;
// Exception 01: the slave does not know the function, so the table is not there at all.
constexpr int kIllegalFunction = 1;

ScanAnswer scanAnswerOf(const ModbusAnswer& answer)
{
    switch (answer.kind) {
    case ModbusAnswer::Kind::Values: return ScanAnswer::data();
    case ModbusAnswer::Kind::Exception: return ScanAnswer::exceptionOf(answer.exception);
    case ModbusAnswer::Kind::Malformed: break;
    }
    return ScanAnswer::none();
}

} // namespace

std::optional<SlaveTarget> scanSlaveOf(const QString& text)
{
    // At most five digits keep toInt within range; a port such as 99999 fits the pattern and is
    // refused by the bounds check below.
    static const QRegularExpression form(QStringLiteral("^([^\\s:]+)(?::(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int port = m.captured(2).isEmpty() ? kDefaultTcpPort : m.captured(2).toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return SlaveTarget{m.captured(1), port};
}

SlaveScanner::SlaveScanner(ScanSettings settings)
    : settings_(std::move(settings))
{
    // Single shot, so that one scheduleNext leads to at most one send; an active timer also marks
    // a send as already planned.
    pace_.setSingleShot(true);
    pace_.setTimerType(Qt::PreciseTimer);
    connect(&pace_, &QTimer::timeout, this, [this] { sendNext(); });
    result_.host = settings_.host;
    result_.port = settings_.port;
}

SlaveScanner::~SlaveScanner()
{
    // The connections report to this object, so they are stopped while it is still whole; the
    // pointer is null when start was not called.
    if (connections_)
        connections_->stop();
}

void SlaveScanner::start()
{
    clock_.start();
    unit_ = settings_.firstUnit;
    // The Events base is private, so the conversion has to happen here, inside a member, and not
    // within make_unique.
    SimConnections::Events& events = *this;
    // The delay follows the rate once that is slower than the minimum: 50 requests a second give
    // 50 ms, 5 a second give 200 ms.
    connections_ = std::make_unique<SimConnections>(events, clock_, settings_.timeoutMs,
                                                    std::max<int>(kReconnectDelayMs, int(intervalMs())));
    connections_->add(SlaveTarget{settings_.host, settings_.port}, 0);
    // Set before the connections start, so that the first connectionUp schedules the first read.
    waiting_ = true;
    connections_->start();
}

void SlaveScanner::stop()
{
    if (end_ == ScanEnd::Running)
        finish(ScanEnd::Stopped);
}

ScanProgress SlaveScanner::progress() const
{
    const qint64 units = std::max(0, settings_.lastUnit - settings_.firstUnit + 1);
    const qint64 span = std::max(0, settings_.last - settings_.first + 1);
    qint64 present = qint64(present_.size());
    // present_ is filled when the unit phase ends. Until then the units that answered so far are
    // counted, at least one, so that the total includes address work from the start: one unit,
    // four tables and 65536 addresses give 1 + 262144.
    if (phase_ == Phase::Units) {
        present = std::count_if(result_.units.begin(), result_.units.end(),
                                [](const ScanUnit& u) { return unitPresent(u.answer); });
        present = std::max<qint64>(present, 1);
    }
    ScanProgress p;
    p.done = qint64(result_.units.size()) + addressesDone_;
    p.total = units + present * qint64(settings_.tables.size()) * span;
    p.elapsedMs = end_ == ScanEnd::Running ? clock_.elapsed() : result_.elapsedMs;
    p.requests = result_.requests;
    // The rest is assumed to go at the average pace so far: 1000 of 5000 done in 10 s leaves 40 s.
    // Before the first result there is no pace, and leftMs stays -1.
    if (end_ != ScanEnd::Running)
        p.leftMs = 0;
    else if (p.done > 0)
        p.leftMs = qint64(std::llround(double(p.elapsedMs) * double(p.total - p.done) / double(p.done)));
    return p;
}

void SlaveScanner::connectionUp(int, bool, const std::vector<int>&)
{
    everConnected_ = true;
    // A connection that comes up while no read waits for it schedules nothing; the flag is cleared
    // so that one wait leads to one resumption.
    if (std::exchange(waiting_, false))
        scheduleNext();
}

void SlaveScanner::answered(int id, const ModbusAnswer& answer, bool ends)
{
    // An answer to an id other than the one in flight is dropped, so a late one cannot be taken
    // for the answer to a newer read.
    if (!ends || id != inFlight_ || end_ != ScanEnd::Running)
        return;
    // Cleared before take, because scheduleNext does nothing while a read is in flight.
    inFlight_ = -1;
    lossesInARow_ = 0;
    if (answer.kind == ModbusAnswer::Kind::Malformed)
        lastError_ = SimError::malformed(answer.fault);
    take(answer);
}

void SlaveScanner::sendingEnded(int id, const SimError& error)
{
    if (id != inFlight_ || end_ != ScanEnd::Running)
        return;
    inFlight_ = -1;
    lossesInARow_ = 0; // the connection carried the read
    lastError_ = error;
    take(ModbusAnswer{}); // malformed by default: no answer that can be used
}

void SlaveScanner::connectionError(int, const SimError& error, bool attempt)
{
    if (end_ != ScanEnd::Running)
        return;
    lastError_ = error;
    // A failed attempt before the first connection ends the scan; after it, failures are counted
    // as losses, and an answer or a read cut on its way sets the count back to 0.
    if (attempt && !everConnected_) {
        finish(ScanEnd::Unreachable);
        return;
    }
    if (++lossesInARow_ >= kLossesEndingTheScan)
        lost(error);
}

void SlaveScanner::connectionClosed(const SimError&)
{
    // A stall with nothing on its way: the connection is opened again, nothing is lost.
}

qint64 SlaveScanner::intervalMs() const
{
    // A rate below 1 counts as 1, which also rules out a division by zero. The division rounds up
    // so that the bound is kept: 3 a second give 334 ms, not 333.
    const int rate = std::max(settings_.rate, 1);
    return (1000 + rate - 1) / rate;
}

void SlaveScanner::scheduleNext()
{
    if (end_ != ScanEnd::Running || inFlight_ >= 0 || pace_.isActive())
        return;
    if (!connections_->connected(0)) {
        waiting_ = true;
        return;
    }
    const qint64 now = clock_.elapsed();
    // The interval runs from the last send, not from the answer. At 20 ms, an answer after 5 ms
    // leaves 15 ms to wait, and one after 30 ms lets the next read go at once.
    const qint64 due = lastSentMs_ < 0 ? now : lastSentMs_ + intervalMs();
    pace_.start(int(std::max<qint64>(0, due - now)));
}

void SlaveScanner::sendNext()
{
    if (end_ != ScanEnd::Running || inFlight_ >= 0)
        return;
    // The connection may have dropped while the timer ran. This is checked before nextRead, which
    // can move the phase on.
    if (!connections_->connected(0)) {
        waiting_ = true;
        return;
    }
    if (!nextRead(read_)) {
        finish(ScanEnd::Done);
        return;
    }
    // The request count doubles as the id, so ids start at 1 and do not repeat within a scan; -1
    // stands for no read in flight.
    inFlight_ = ++result_.requests;
    lastSentMs_ = clock_.elapsed();
    connections_->send(0, inFlight_, modbusAskOf(read_));
}

bool SlaveScanner::nextRead(ScanRead& read)
{
    // A phase with nothing left to read moves to the next one and the loop asks again, so the
    // caller gets either a read or the end of the scan.
    for (;;) {
        switch (phase_) {
        case Phase::Units:
            if (unit_ <= settings_.lastUnit) {
                const ModbusTable table =
                    settings_.tables.empty() ? ModbusTable::HoldingRegister : settings_.tables.front();
                // One point at the first address is enough to probe a unit: a refusal such as
                // exception 2 also shows that it is there.
                read = ScanRead{scanFunctionOf(table), unit_, settings_.first, 1};
                return true;
            }
            for (const ScanUnit& u : result_.units)
                if (unitPresent(u.answer))
                    present_.push_back(u.unit);
            phase_ = Phase::Identification;
            break;
        case Phase::Identification:
            // The phase stays here over several reads until takeIdentification moves it on. The
            // first unit present is the one asked.
            if (settings_.identification && !present_.empty()) {
                result_.identificationUnit = present_.front();
                read = ScanRead{ScanFunction::ReadDeviceId, present_.front(), idCode_, idObject_};
                return true;
            }
            phase_ = Phase::Addresses;
            pos_ = settings_.first;
            break;
        case Phase::Addresses: {
            // Checked before the indexing below; nextTable moves presentIndex_ past the last unit
            // when all tables are done.
            if (presentIndex_ >= present_.size() || settings_.tables.empty() || settings_.first > settings_.last)
                return false;
            const ModbusTable table = settings_.tables[tableIndex_];
            int points = 1;
            // The read is cut at the end of the address range: registers from 65500 with a last
            // address of 65535 give 36 points, not 125.
            if (mode_ == Mode::Large)
                points = std::min(scanMaxPoints(table), settings_.last - pos_ + 1);
            else if (mode_ == Mode::Narrow)
                points = (knownGood_ + knownBad_) / 2;
            // In Narrow the midpoint lies strictly between the two bounds, since takeAddresses
            // leaves that mode once they are one apart. In Single the read stays at one point.
            read = ScanRead{scanFunctionOf(table), present_[presentIndex_], pos_, points};
            return true;
        }
        }
    }
}

void SlaveScanner::take(const ModbusAnswer& answer)
{
    const ScanAnswer kind = scanAnswerOf(answer);
    switch (phase_) {
    case Phase::Units: takeUnit(kind); break;
    case Phase::Identification: takeIdentification(answer); break;
    case Phase::Addresses:
        // Counted in this phase alone, so a long run of silent units in the unit probe does not
        // end the scan.
        unansweredInARow_ = kind.kind == ScanAnswer::Kind::None ? unansweredInARow_ + 1 : 0;
        takeAddresses(answer, kind);
        break;
    }
    if (progressed)
        progressed(progress());
    if (unansweredInARow_ >= kUnansweredEndingTheScan)
        lost(lastError_);
    else
        scheduleNext();
}

void SlaveScanner::takeUnit(const ScanAnswer& answer)
{
    result_.units.push_back(ScanUnit{unit_, answer});
    ++unit_;
}

void SlaveScanner::takeIdentification(const ModbusAnswer& answer)
{
    const auto addressesNext = [this] {
        phase_ = Phase::Addresses;
        pos_ = settings_.first;
    };
    if (answer.kind != ModbusAnswer::Kind::Values) {
        // None at all when the basic objects are refused; the basic ones when the regular are.
        addressesNext();
        return;
    }
    // Created on the first usable answer, so a device that refuses the first read leaves it
    // nullopt.
    if (!result_.identification)
        result_.identification.emplace();
    DeviceIdentification& objects = *result_.identification;
    // An object already held keeps its first value when a later answer repeats its id.
    for (const ModbusDeviceObject& object : answer.objects)
        if (std::none_of(objects.begin(), objects.end(), [&](const auto& o) { return o.id == object.id; }))
            objects.push_back(object);
    // More follow: on from the object named, as long as that moves on (a device that names the
    // same object again is not followed round in circles).
    if (answer.nextObject > idObject_ && ++idRounds_ < kIdentificationRounds) {
        // The eighth answer for a code is the last one followed, even when it names a further
        // object.
        idObject_ = answer.nextObject;
        return;
    }
    // The basic objects 0 to 2 are read with code 1; code 2 then goes on from object 3 with a
    // fresh count of rounds.
    if (idCode_ == 1) {
        idCode_ = 2;
        idObject_ = 3;
        idRounds_ = 0;
        return;
    }
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    addressesNext();
}

// Moves the position on or narrows the bounds for the next read. Say 0 to 99 are readable
// registers: the read of 125 is refused, then 62 and 93 are answered, 109 and 101 refused, 97, 99
// and 100 answered. With 100 good and 101 bad the 100 values are stored, and single reads go on
// from address 100.
void SlaveScanner::takeAddresses(const ModbusAnswer& answer, const ScanAnswer& kind)
{
    const int unit = present_[presentIndex_];
    const ModbusTable table = settings_.tables[tableIndex_];
    const bool good = kind.kind == ScanAnswer::Kind::Data;
    const auto hole = [&] {
        addScanHole(result_.holes, unit, table, pos_, kind);
        ++pos_;
        ++addressesDone_;
        mode_ = Mode::Single;
    };
    const auto found = [&](const QList<quint16>& values) {
        addScanValues(result_.ranges, unit, table, pos_, values);
        pos_ += int(values.size());
        addressesDone_ += values.size();
    };
    if (kind.kind == ScanAnswer::Kind::Exception && kind.exception == kIllegalFunction) {
        result_.holes.push_back(ScanHole{unit, table, pos_, settings_.last, kind});
        // The addresses not read count as done, so that the progress still reaches its total.
        addressesDone_ += settings_.last - pos_ + 1;
        nextTable();
        return;
    }
    const int points = read_.points;
    switch (mode_) {
    case Mode::Large:
        if (good) {
            found(answer.values);
            // Drops the one address that Single may have left as known good; the values just
            // stored include it.
            knownGood_ = 0;
            goodValues_.clear();
        } else if (points == 1) {
            hole();
        } else {
            mode_ = Mode::Narrow;
            // knownGood_ is left as it is: 0 normally, or 1 when a single read has just found this
            // address readable.
            knownBad_ = points;
        }
        break;
    case Mode::Narrow:
        if (good) {
            knownGood_ = points;
            goodValues_ = answer.values;
        } else {
            knownBad_ = points;
        }
        break;
    case Mode::Single:
        if (!good) {
            hole();
        } else if (pos_ == settings_.last) {
            // Stored at once, as a large read from the last address would ask for the same single
            // point again.
            found(answer.values);
        } else {
            // Readable again: large reads from here, which this address is known to begin.
            mode_ = Mode::Large;
            // The value is not stored yet and pos_ stays, so the large read covers this address
            // again. If that read is refused, narrowing starts from this value instead of from
            // nothing.
            knownGood_ = 1;
            goodValues_ = answer.values;
        }
        break;
    }
    // Runs after the switch so that it also settles a read that has just become Narrow: two points
    // refused with one known good need no further read.
    if (mode_ == Mode::Narrow && knownBad_ - knownGood_ <= 1) {
        if (knownGood_ > 0) {
            found(goodValues_);
            mode_ = Mode::Single;
        } else {
            hole(); // the last read refused was this one address alone
        }
        knownGood_ = 0;
        goodValues_.clear();
    }
    // Checked last, after the stores and holes above have moved pos_; a table is finished once it
    // lies past the last address.
    if (pos_ > settings_.last)
        nextTable();
}

void SlaveScanner::nextTable()
{
    // The tables of one unit are finished before the next unit starts, which keeps ranges and
    // holes grouped by unit and table.
    if (++tableIndex_ >= settings_.tables.size()) {
        tableIndex_ = 0;
        ++presentIndex_;
    }
    pos_ = settings_.first;
    mode_ = Mode::Large;
    knownGood_ = 0;
    knownBad_ = 0;
    goodValues_.clear();
}

void SlaveScanner::lost(const SimError& error)
{
    lastError_ = error;
    finish(ScanEnd::ConnectionLost);
}

void SlaveScanner::finish(ScanEnd end)
{
    // Set before the connections are stopped, so that events they may still report are ignored.
    end_ = end;
    pace_.stop();
    if (connections_)
        connections_->stop();
    // Stored before progressed is called, because progress reads the elapsed time from the result
    // once the scan has ended.
    result_.elapsedMs = clock_.elapsed();
    if (progressed)
        progressed(progress());
    if (finished)
        finished(end);
}

} // namespace marvex
