#pragma once
// What the simulator keeps and reports of a run, in values rather than texts: the state of
// each request, its errors by kind, the lines of the error log and what the read-back before
// the first write found. SimulatorTexts words them in the language of the message table, so
// that nothing the engine decides depends on the language.
#include "core/simulate/ModbusTcp.h"
#include "core/simulate/SlaveSubstitution.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace marvex {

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
    UpToDate, // an on-change write whose bytes are those its slave confirmed last (read back or
              // answered): not sent until they change
};

// A socket's own report of a failure: its code tells failures apart; its text (worded by Qt
// in the language of its catalogue) is only shown.
struct SocketFailure {
    int code = -1; // QAbstractSocket::SocketError
    QString text;
};

// An error of a request, by kind, with the values its text names. Two errors are the same
// when their kind and values are; a socket's text is not compared.
struct SimError {
    enum class Kind : std::uint8_t {
        None,
        Exception,          // values: the exception code
        NoAnswer,           // values: the answer timeout in ms
        Malformed,          // fault
        SendFailed,         // socket: the frame could not be put on it
        ConnectionFailed,   // slave, socket
        ConnectionTimedOut, // slave; values: the answer timeout in ms
        ConnectionClosed,   // slave, socket
        ConnectionStalled,  // slave: an answer stopped in the middle of its frame
        ConnectionReset,    // slave; values: the answer timeout in ms (another request had no answer)
        FunctionNotRun,     // values: the function code
        OutsideProtocol,    // values: points, address, function code, the most points of that function
    };
    Kind kind = Kind::None;
    std::array<int, 4> values{};
    ModbusFault fault;
    QString slave; // HOST:PORT of the connection
    SocketFailure socket;

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const SimError& other) const
    {
        return kind == other.kind && values == other.values && fault == other.fault && slave == other.slave
               && socket.code == other.socket.code;
    }
    // The exception code of an exception answer; 0 for any other error.
    int exceptionCode() const { return kind == Kind::Exception ? values[0] : 0; }

    static SimError of(Kind kind, std::array<int, 4> values = {}) { return SimError{kind, values, {}, {}, {}}; }
    static SimError malformed(const ModbusFault& fault) { return SimError{Kind::Malformed, {}, fault, {}, {}}; }
    static SimError ofSlave(Kind kind, QString slave, SocketFailure socket = {}, std::array<int, 4> values = {})
    {
        return SimError{kind, values, {}, std::move(slave), std::move(socket)};
    }
};

struct SimStatus {
    SimState state = SimState::Stopped;
    qint64 answers = 0;
    qint64 errors = 0;
    qint64 errorsInRow = 0;
    int lastException = 0;   // Modbus exception code of the last exception answer; 0 for none
    qint64 timesFailed = 0;  // times it was marked failed
    SimError lastError;      // the last error; dropped when it is answered again
    qint64 lastAnswerMs = 0; // time of the last answer, ms since 1970 UTC; 0 before the first
    QByteArray data;         // its bytes of the area: last answered (read), last sent or to be sent (write)
};

// A line of the error log.
struct SimLogEntry {
    enum class Kind : std::uint8_t {
        Error,         // the request's error changed; request -1: a connection closed with none on its way
        MarkedFailed,  // the request was marked failed after errorsInRow errors; it rests ms
        AnsweredAgain, // the request was answered again, ms after its first error
        SlaveOut,      // the slave's connection failed or it stopped answering (error: why); it
                       // stopped its requests, whose own errors go unlogged until they are answered
        SlaveBack,     // the slave answers again, ms after it went out
    };
    Kind kind = Kind::Error;
    int request = -1;
    SimError error;
    qint64 errorsInRow = 0;
    qint64 ms = 0;
    QString slave;             // SlaveOut, SlaveBack: HOST:PORT of the connection
    std::vector<int> requests; // SlaveOut: the requests it stopped, in the order of the setup

    static SimLogEntry errorOf(int request, SimError error)
    {
        return {Kind::Error, request, std::move(error), 0, 0, {}, {}};
    }
    static SimLogEntry markedFailed(int request, qint64 errorsInRow, qint64 pauseMs)
    {
        return {Kind::MarkedFailed, request, {}, errorsInRow, pauseMs, {}, {}};
    }
    static SimLogEntry answeredAgain(int request, qint64 sinceMs)
    {
        return {Kind::AnsweredAgain, request, {}, 0, sinceMs, {}, {}};
    }
    static SimLogEntry slaveOut(QString slave, SimError why, std::vector<int> requests)
    {
        return {Kind::SlaveOut, -1, std::move(why), 0, 0, std::move(slave), std::move(requests)};
    }
    static SimLogEntry slaveBack(QString slave, qint64 sinceMs)
    {
        return {Kind::SlaveBack, -1, {}, 0, sinceMs, std::move(slave), {}};
    }
};

// A write request whose target could not be read before the first write, and why.
struct UnreadableTarget {
    int request = 0;
    SimError error;
    bool edited = false; // its bytes of the output area were edited since: it is sent with them
};

// What the read-back before the first write found.
struct WriteReadBack {
    int requests = 0;   // write requests that go to a slave
    int slaves = 0;     // the slaves they go to (distinct targets, after substitution)
    int read = 0;       // write requests whose target was read
    int readSlaves = 0; // the slaves that answered those reads
    std::vector<UnreadableTarget> unreadable;
};

} // namespace marvex
