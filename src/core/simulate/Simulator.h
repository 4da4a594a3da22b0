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
// - After Max Error errors in a row (exception answers, timeouts, refused answers, failed
//   connections) a request is marked failed and rests for the failure pause, then is tried
//   again; it stays failed until it is answered. Max Error 0 never marks it failed.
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
//   and show the data they would send. With writes allowed an on-change request is sent when
//   its bytes of the output area differ from those of its last answered sending; the first
//   sending after the start counts as a change.
#include "core/simulate/ModbusTcp.h"
#include "core/simulate/SimulationSetup.h"
#include "core/simulate/SlaveSubstitution.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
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
};

// The state in fixed words for machine-read reports ("answered", "not-sent"), whatever the language.
const char* simStateWord(SimState state);

struct SimStatus {
    SimState state = SimState::Stopped;
    qint64 answers = 0;
    qint64 errors = 0;
    qint64 errorsInRow = 0;
    int lastException = 0;  // Modbus exception code of the last exception answer; 0 for none
    QString lastError;      // the last error, kept after later answers
    qint64 lastAnswerMs = 0; // time of the last answer, ms since 1970 UTC; 0 before the first
    QByteArray data;        // its bytes of the area: last answered (read), last sent or to be sent (write)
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
    // Puts bytes into the output area from position on; bytes past its end are left out.
    void setOutput(int position, const QByteArray& bytes);
    const std::vector<SimStatus>& statuses() const { return status_; }

    // Texts for windows and reports.
    QString requestName(int request) const;   // "read list, row 3"
    QString stateText(int request) const;
    QString exceptionText(int code) const;    // "exception 02 Illegal Data Address"
    QString functionText(int function) const; // "read holding registers"
    QString targetText(int request) const;    // where its requests go: "127.0.0.1:1502"

signals:
    // An error of a request, once each time its error text changes.
    void errorLogged(const QString& text);
    // A request was answered, so long after it was sent (for measurements).
    void answeredAfter(int request, qint64 microseconds);

private:
    struct Connection;
    struct Sending {
        qint64 atMs = 0;     // when it was sent, on the simulator's clock
        qint64 atNs = 0;
        QByteArray data;     // a write's bytes as sent
    };

    int intervalOf(int request) const;
    void schedule(int request, qint64 due);
    void armTimer();
    void runDue();
    void send(int request);
    void takeAnswer(int request, const ModbusAnswer& answer);
    void sendingEnded(int request);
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
    std::vector<int> connectionOf_; // per request; -1 when it is not sent
    std::vector<QByteArray> lastSent_;
    std::vector<bool> sentOnce_;
    std::vector<bool> restNext_; // marked failed: the next sending waits for the failure pause
    std::vector<Sending> sending_; // the sending on its way, per request
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::pair<qint64, int>> queue_; // min-heap of (due time, request)
    QTimer timer_;
    QElapsedTimer clock_;
    bool running_ = false;
};

} // namespace marvex
