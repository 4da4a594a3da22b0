#pragma once
// The simulator's scheduling: which request is due when, what each sending does to the two
// PROFIBUS areas and to the request's status, errors in a row and the failure pause, and the
// writes (off, read back, confirmed, declined). The frames go out through SimConnections.
// Simulator.h says what the run does; this is where it is done.
#include "core/simulate/SimConnections.h"
#include "core/simulate/SimStatus.h"
#include "core/simulate/SimTiming.h"
#include "core/simulate/SimulationSetup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <vector>

namespace marvex {

// What the scheduler reports as it goes (Simulator turns them into its signals).
struct SimReports {
    std::function<void(const SimLogEntry&)> logged;
    std::function<void(int request, qint64 microseconds)> answeredAfter;
    std::function<void()> writeTargetsRead;
};

class SimScheduler final : private SimConnections::Events {
public:
    // setup and options outlive the scheduler.
    SimScheduler(const SimSetup& setup, const SimOptions& options, SimReports reports);
    ~SimScheduler();
    SimScheduler(const SimScheduler&) = delete;
    SimScheduler& operator=(const SimScheduler&) = delete;

    void start();
    void stop();
    bool running() const { return running_; }

    const QByteArray& input() const { return input_; }
    const QByteArray& output() const { return output_; }
    void setOutput(int position, const QByteArray& bytes);
    std::size_t requestCount() const { return runs_.size(); }
    const SimStatus& status(int request) const { return runs_[std::size_t(request)].status; }
    bool stale(int request) const;
    // How long ago the run's first frame went out; -1 before it did.
    qint64 sinceFirstSending() const;
    // The round trips, periods and timeouts of the run's requests and slaves (not those of the
    // read-backs), and the time of the run they are seen at: now, or the stop while stopped.
    const SimTiming& timing() const { return timing_; }
    qint64 elapsedUs() const;

    bool readingBack() const { return writes_ == Writes::ReadingBack; }
    bool awaitingConfirmation() const { return writes_ == Writes::Confirming; }
    // A run with writes allowed whose writes were not declined.
    bool writesOn() const { return running_ && writes_ != Writes::Off && writes_ != Writes::Declined; }
    const WriteReadBack& readBack() const { return readBack_; }
    void confirmWrites();
    void declineWrites();

private:
    enum class Writes { Off, ReadingBack, Confirming, Sending, Declined };
    enum class ReadBack { Pending, Read, Unreadable };
    // What the scheduler keeps of a request besides its status.
    struct Track {
        int connection = -1;   // its connection; -1 when it is not sent
        QByteArray lastSent;   // a write's bytes at its last answered sending (or read-back)
        bool sentOnce = false; // lastSent is what the slave holds: no write went out unanswered since
        bool restNext = false; // marked failed: the next sending waits for the failure pause
        qint64 sentAtMs = 0;   // the sending on its way: when, on the run's clock
        qint64 sentAtNs = 0;
        QByteArray sending;         // a write's bytes as sent
        qint64 answeredAtMs = -1;   // the last answer, on the run's clock
        qint64 failingSinceMs = -1; // the first error since the last answer
        ReadBack readBack = ReadBack::Pending;
        bool heldUntilEdited = false;
        bool queued = false; // in the queue or waiting for its connection
        bool quiet = false;  // stopped by its slave's outage: its errors are told by the slave's line
    };
    // What the log keeps of a slave (a connection): whether it is out, since when, and when it
    // answered last, on the run's clock.
    struct SlaveRun {
        bool out = false;
        qint64 outSinceMs = 0;
        qint64 answeredAtMs = -1;
    };
    // Everything of one request: what the image asks, what is shown, what is kept to run it.
    struct RequestRun {
        const SimRequest& request;
        SimStatus status;
        Track track;
    };

    // SimConnections::Events
    void connectionUp(int connection, bool again, const std::vector<int>& waiting) override;
    void answered(int id, const ModbusAnswer& answer, bool ends) override;
    void sendingEnded(int id, const SimError& error) override;
    void connectionError(int connection, const SimError& error, bool attempt) override;
    void connectionClosed(const SimError& error) override;

    int intervalOf(const RequestRun& run) const;
    void schedule(int request, qint64 due);
    void armTimer();
    void runDue();
    void send(int request);
    // Sends a request's frame under an id: the request, or its read-back (request + count).
    void sendFrame(int id, const ModbusAsk& ask);
    void sendReadBack(int request);
    void takeAnswer(int request, const ModbusAnswer& answer);
    void readBackEnded(int request, const ModbusAnswer* answer, const SimError& error);
    void readBackProgress();
    void nextSending(int request);
    void recordError(int request, const SimError& error);
    void resetTiming();
    // Whether the error is one of the request's slave being out (which the error may start),
    // told by the slave's line rather than by the request's own.
    bool outageCovers(int request, const SimError& error);
    // A request's answer (values or an exception) came from its slave: an outage ends.
    void slaveAnswered(int request);

    const SimSetup& setup_;
    const SimOptions& options_;
    SimReports reports_;
    QByteArray input_;
    QByteArray output_;
    std::vector<RequestRun> runs_;
    std::vector<SlaveRun> slaves_; // by connection
    Writes writes_ = Writes::Off;
    WriteReadBack readBack_;
    qint64 stoppedAtMs_ = -1;
    qint64 firstSendingMs_ = -1; // on the run's clock
    SimTiming timing_;
    std::vector<std::pair<qint64, int>> queue_; // min-heap of (due time, request)
    QTimer timer_;
    QElapsedTimer clock_;
    SimConnections connections_; // after the clock, which it reads
    bool running_ = false;
};

} // namespace marvex
