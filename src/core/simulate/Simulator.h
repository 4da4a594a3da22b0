#pragma once
// The simulator: runs the requests of a device image against real Modbus TCP slaves, as the
// gateway would, and keeps the two PROFIBUS areas. Requests are scheduled on the event loop
// (one timer for all of them, no thread); each slave address and port has one connection.
//
// What the image leaves to the device, as the simulator does it:
// - A request is sent every poll time, counted from its previous sending; the next sending
//   waits for the answer (or the answer timeout) of the previous one. A poll time of 0 (every
//   request of the older layout) sends at the pace of the cyclic delay (at least 1 ms).
// - The bytes of a read request stay 0 until its first answer, and keep the last answered
//   values after an error.
// - After Max Error errors in a row (exception answers, timeouts, malformed answers, failed
//   connections) a request is marked failed and rests for the failure pause, then is tried
//   again; it stays failed until it is answered. Max Error 0 never marks it failed. The log
//   has a line when its error changes and when it is marked failed, not for each repeat; a
//   request answered again after errors says so in the log and drops its error.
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
//   comes back (the slave may have restarted).
// - A request is stale when its last answer (or the start) lies further back than its poll
//   interval plus the answer timeout: its bytes are no longer live values.
#include "core/simulate/ModbusTcp.h"
#include "core/simulate/SimulationSetup.h"
#include "core/simulate/SlaveSubstitution.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

namespace marvex {

class MessageTable;

struct SimOptions {
    bool allowWrites = false;
    std::vector<SlaveSubstitution> substitutions;
    int failurePauseMs = 5000;   // a request marked failed rests this long
    int reconnectDelayMs = 1000; // a failed or dropped connection is opened again after this
};

enum class SimState {
    Stopped,  // before the start
    Waiting,  // sent, no answer yet
    Answered, // the last sending was answered
    Error,    // the last sending failed
    Failed,   // Max Error errors in a row; resting or tried again
    NotSent,  // a write request while writes are off
    NotRun,   // a function code that cannot be sent, or points no Modbus frame carries
    Held,     // a write request waiting for its read-back, the confirmation, or an edit of its bytes
};

// The state in fixed words for machine-read reports ("answered", "not-sent"), whatever the language.
const char* simStateWord(SimState state);

struct SimStatus {
    SimState state = SimState::Stopped;
    qint64 answers = 0;
    qint64 errors = 0;
    qint64 errorsInRow = 0;
    int lastException = 0;  // Modbus exception code of the last exception answer; 0 for none
    qint64 timesFailed = 0; // times it was marked failed
    QString lastError;      // the last error; dropped when it is answered again
    qint64 lastAnswerMs = 0; // time of the last answer, ms since 1970 UTC; 0 before the first
    QByteArray data;        // its bytes of the area: last answered (read), last sent or to be sent (write)
};

// What the read-back before the first write found.
struct WriteReadBack {
    int requests = 0;       // write requests that go to a slave
    int slaves = 0;         // their slaves, after substitution
    QStringList unreadable; // one text for each write request whose target could not be read
};

class Simulator : public QObject {
    Q_OBJECT
public:
    Simulator(SimSetup setup, SimOptions options, const MessageTable& messages, QObject* parent = nullptr);
    ~Simulator() override;

    void start();
    void stop();
    bool running() const { return running_; }

    const SimSetup& setup() const { return setup_; }
    const SimOptions& options() const { return options_; }
    const QByteArray& input() const { return input_; }
    const QByteArray& output() const { return output_; }
    // Puts bytes into the output area from position on; bytes past its end are left out. A
    // write request held because its target could not be read is released by an edit of its
    // bytes.
    void setOutput(int position, const QByteArray& bytes);
    const std::vector<SimStatus>& statuses() const { return status_; }
    // Whether the request's bytes are no longer live (see above); false for a request that is
    // not sent. While stopped, as at the stop.
    bool stale(int request) const;

    // With writes allowed: true from the start until every write request's target was read
    // (or found unreadable); writeTargetsRead() is emitted then, and the writes wait for
    // confirmWrites() or declineWrites().
    bool readingBack() const { return writes_ == Writes::ReadingBack; }
    bool awaitingConfirmation() const { return writes_ == Writes::Confirming; }
    const WriteReadBack& readBack() const { return readBack_; }
    // The writes go out from now on (those whose target was read, and those edited since).
    void confirmWrites();
    // The writes are not sent in this run; write requests are evaluated as with writes off.
    void declineWrites();

    // Texts for windows and reports.
    QString requestName(int request) const;   // "read list, row 3"
    QString stateText(int request) const;     // "failed (3 times)" once marked failed again
    QString exceptionText(int code) const;    // "exception 02 Illegal Data Address"
    QString functionText(int function) const; // "read holding registers"
    QString targetText(int request) const;    // where its requests go: "127.0.0.1:1502"

signals:
    // An error of a request, once each time its error text changes.
    void errorLogged(const QString& text);
    // A request was answered, so long after it was sent (for measurements).
    void answeredAfter(int request, qint64 microseconds);
    // Every write request's target was read, or found unreadable: see readBack().
    void writeTargetsRead();

private:
    struct Connection;
    enum class Writes { Off, ReadingBack, Confirming, Sending, Declined };
    enum class ReadBack { Pending, Read, Unreadable };
    // What the simulator keeps of one request besides its status.
    struct Track {
        int connection = -1;     // its connection; -1 when it is not sent
        QByteArray lastSent;     // a write's bytes at its last answered sending (or read-back)
        bool sentOnce = false;
        bool restNext = false;   // marked failed: the next sending waits for the failure pause
        qint64 sentAtMs = 0;     // the sending on its way: when, on the simulator's clock
        qint64 sentAtNs = 0;
        QByteArray sending;      // a write's bytes as sent
        qint64 answeredAtMs = -1; // the last answer, on the simulator's clock
        qint64 failingSinceMs = -1; // the first error since the last answer
        ReadBack readBack = ReadBack::Pending;
        bool heldUntilEdited = false;
        bool queued = false;     // in the queue or waiting for its connection
    };

    int intervalOf(int request) const;
    void schedule(int request, qint64 due);
    void armTimer();
    void runDue();
    void send(int request);
    void sendReadBack(int request, Connection& connection);
    // Puts the frame of a sending id (a request, or its read-back: request + count) on the
    // connection, due within the answer timeout.
    void sendFrame(Connection& connection, int id, const ModbusAsk& ask);
    // An ending the session gave for a sending id: a request, or a read-back (request + count).
    void takeOutcome(int id, const ModbusAnswer& answer, bool ends);
    void takeFailure(int id, const QString& text);
    void takeAnswer(int request, const ModbusAnswer& answer);
    void readBackEnded(int request, const ModbusAnswer* answer, const QString& error);
    void readBackProgress();
    void sendingEnded(int request);
    QString durationText(qint64 ms) const;
    void recordError(int request, const QString& text, int exception = 0);
    void connectionFailed(Connection& connection, const QString& text);
    void openConnection(Connection& connection);
    void closeSocket(Connection& connection);
    void answersArrived(Connection& connection);
    void answerTimeUp(Connection& connection);
    void armAnswerTimer(Connection& connection);
    // What closing a connection with no request on its way says: nothing more (its errors are
    // counted already), a line in the log, or an error of each of its requests.
    enum class IdleCut { Counted, LogOnly, CountForAll };
    // Closes the connection (it dropped, broke or stalled) and opens it again after the
    // reconnection delay; the requests on their way end with the reason.
    void reopen(Connection& connection, const QString& reason, IdleCut idle);
    void releaseWaiting(Connection& connection);

    SimSetup setup_;
    SimOptions options_;
    const MessageTable& messages_;
    QByteArray input_;
    QByteArray output_;
    std::vector<SimStatus> status_;
    std::vector<Track> track_;
    Writes writes_ = Writes::Off;
    WriteReadBack readBack_;
    qint64 stoppedAtMs_ = -1;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::pair<qint64, int>> queue_; // min-heap of (due time, request)
    QTimer timer_;
    QElapsedTimer clock_;
    bool running_ = false;
};

} // namespace marvex
