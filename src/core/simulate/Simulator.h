#pragma once
// The simulator: runs the requests of a device image against real Modbus TCP slaves, as the
// gateway would, and keeps the two PROFIBUS areas. Requests are scheduled on the event loop
// (one timer for all of them, no thread: SimScheduler); each slave address and port has one
// connection (SimConnections). The engine keeps values, not texts: its errors and log lines
// are kinds with their values (SimStatus.h), worded by SimulatorTexts, which texts() gives.
//
// What the image leaves to the device, as the simulator does it:
// - A request is sent every poll time, counted from its previous sending; the next sending
//   waits for the answer (or the answer timeout) of the previous one. A poll time of 0 (every
//   request of the older layout) sends at the pace of the cyclic delay (at least 1 ms).
// - The bytes of a read request stay 0 until its first answer (its status's data shows them
//   so), and keep the last answered values after an error.
// - After Max Error errors in a row (exception answers, timeouts, malformed answers, failed
//   connections) a request is marked failed and rests for the failure pause, then is tried
//   again; it stays failed until it is answered. Max Error 0 never marks it failed. The log
//   has a line when its error changes and when it is marked failed, not for each repeat; a
//   request answered again after errors says so in the log and drops its error.
// - A slave whose connection fails (cannot be made, drops, stalls, takes no frame) or that
//   stops answering (a request has no answer and nothing else of that slave was answered since
//   it was sent) is out: the log has one line naming it, why, and the requests it stopped
//   (their names and Mnemonics on demand, SimulatorTexts::logDetails), and one line when it
//   answers again; the errors of those requests meanwhile, and their answers after it, have
//   no lines of their own. Errors of single requests while their slave answers keep theirs.
// - A connection that cannot be made or drops is opened again after the reconnection delay;
//   its requests wait meanwhile, and a failed attempt counts one error for each of them.
// - Every answer is checked against its request before a byte of it is used (ModbusTcp.h);
//   a malformed answer is an error of the requests on their way, nothing of it lands, and the
//   connection is closed and opened again after the reconnection delay. The answer timeout
//   bounds the whole answer, from sending to its last byte; a connection whose answer stops
//   in the middle of a frame is closed and opened again too.
// - Each sending ends once (answered, refused, timed out or cut with its connection), and
//   the next sending of that request is scheduled only then: a request is never twice on its
//   way, whatever the slave sends.
// - Write requests are not sent unless writes are allowed: they are evaluated at their pace
//   and show the data they would send. With writes allowed, the first thing each write
//   request sends is a read of its own registers or coils (function 3 or 1 at the same address
//   and quantity) into the output area, so that the plant keeps its values; no write goes out
//   until confirmWrites(). A write target that cannot be read stays held until its bytes of the
//   output area are edited. Then an on-change request is sent when its bytes differ from those
//   of its last answered sending (or of the read-back), and again each time its connection
//   comes back (the slave may have restarted) or a sending of it was not answered; while its
//   bytes are those the slave confirmed, it is up to date (SimState::UpToDate), not sent.
// - A request is stale when its last answer (or the start) lies further back than its poll
//   interval plus the answer timeout: its bytes are no longer live values.
#include "core/simulate/SimScheduler.h"
#include "core/simulate/SimStatus.h"
#include "core/simulate/SimulationSetup.h"
#include "core/simulate/SimulatorTexts.h"

#include <QByteArray>
#include <QObject>

namespace marvex {

class MessageTable;

class Simulator : public QObject {
    Q_OBJECT
public:
    Simulator(SimSetup setup, SimOptions options, const MessageTable& messages, QObject* parent = nullptr);
    ~Simulator() override;

    void start() { scheduler_.start(); }
    void stop() { scheduler_.stop(); }
    bool running() const { return scheduler_.running(); }

    const SimSetup& setup() const { return setup_; }
    const SimOptions& options() const { return options_; }
    const QByteArray& input() const { return scheduler_.input(); }
    const QByteArray& output() const { return scheduler_.output(); }
    // Puts bytes into the output area from position on; bytes past its end are left out. A
    // write request held because its target could not be read is released by an edit of its
    // bytes.
    void setOutput(int position, const QByteArray& bytes) { scheduler_.setOutput(position, bytes); }
    // The requests, in the order of the setup, and the status of each.
    int requestCount() const { return int(scheduler_.requestCount()); }
    const SimStatus& status(int request) const { return scheduler_.status(request); }
    // Whether the request's bytes are no longer live (see above); false for a request that is
    // not sent. While stopped, as at the stop.
    bool stale(int request) const { return scheduler_.stale(request); }
    // How long ago the run's first frame went out; -1 before it did.
    qint64 sinceFirstSending() const { return scheduler_.sinceFirstSending(); }

    // With writes allowed: true from the start until every write request's target was read
    // (or found unreadable); writeTargetsRead() is emitted then, and the writes wait for
    // confirmWrites() or declineWrites(). readBack() counts the write requests and their
    // slaves, then those read and the slaves that answered, and names the unreadable ones.
    bool readingBack() const { return scheduler_.readingBack(); }
    bool awaitingConfirmation() const { return scheduler_.awaitingConfirmation(); }
    // The run goes on with its writes allowed and not declined (they may still wait for their
    // read-back or the confirmation).
    bool writesOn() const { return scheduler_.writesOn(); }
    const WriteReadBack& readBack() const { return scheduler_.readBack(); }
    // The writes go out from now on (those whose target was read, and those edited since).
    void confirmWrites() { scheduler_.confirmWrites(); }
    // The writes are not sent in this run; write requests are evaluated as with writes off.
    void declineWrites() { scheduler_.declineWrites(); }

    // Where the request's frames go, after substitution: "127.0.0.1:1502".
    QString targetText(int request) const;
    // The timing of the run's requests and slaves (SimTiming.h), as of now (as at the stop
    // while stopped); timing().slaveName(s) names the slave.
    const SimTiming& timing() const { return scheduler_.timing(); }
    TimingFigures requestTiming(int request) const { return timing().ofRequest(request, scheduler_.elapsedUs()); }
    TimingFigures slaveTiming(int slave) const { return timing().ofSlave(slave, scheduler_.elapsedUs()); }
    std::optional<int> proposedAnswerTimeoutMs() const { return timing().proposedAnswerTimeoutMs(); }

    // The texts of this run's requests, states, errors and log lines.
    const SimulatorTexts& texts() const { return texts_; }
    // The request's line of the run's report (SimulatorTexts::reportLine).
    QString reportLine(int request) const { return texts_.reportLine(request, status(request), targetText(request)); }
    // A text for each read request not answered so far, in the order of the setup.
    QStringList unansweredTexts() const;

signals:
    // A line of the error log: an error of a request, once each time its error changes; a
    // request marked failed, or answered again after errors; a slave out, or back.
    void errorLogged(const SimLogEntry& entry);
    // A request was answered, so long after it was sent (for measurements).
    void answeredAfter(int request, qint64 microseconds);
    // Every write request's target was read, or found unreadable: see readBack().
    void writeTargetsRead();

private:
    SimSetup setup_;
    SimOptions options_;
    SimulatorTexts texts_;
    SimScheduler scheduler_;
};

} // namespace marvex
