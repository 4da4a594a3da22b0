#pragma once
// The simulator's connections: one socket per slave (address and port, after substitution)
// and attempt, each with its ModbusTcpSession. A connection that cannot be made, drops, breaks
// on a malformed answer, stalls in the middle of a frame or carries a request that timed out
// is closed and opened again after the reconnection delay; the requests on their way end with
// the reason. Every close is a reset (platform/SocketReset.h): the system drops the frames it
// still holds for the connection, so that no frame reaches a slave after its request ended.
// What happens to the requests is left to the scheduler, which hears of every ending through
// Events.
#include "core/simulate/ModbusTcp.h"
#include "core/simulate/SimStatus.h"

#include <QObject>
#include <algorithm>
#include <memory>
#include <vector>

class QElapsedTimer;

namespace marvex {

// The shortest answer timeout the simulator waits: a timeout of 0 would end every request
// before its answer could come.
inline int answerWaitMs(int answerTimeoutMs)
{
    return std::max(answerTimeoutMs, 10);
}

class SimConnections : public QObject {
public:
    // What the connections tell the scheduler. A sending is named by an id the scheduler gave
    // it (send()).
    class Events {
    public:
        // The connection is up; again: it was up before in this run. waiting: the requests
        // that were due while it was not.
        virtual void connectionUp(int connection, bool again, const std::vector<int>& waiting) = 0;
        // An ending (or, ends false, the late word on a sending that had ended) from the session.
        virtual void answered(int id, const ModbusAnswer& answer, bool ends) = 0;
        // The sending ended without an answer: timed out, or cut with its connection.
        virtual void sendingEnded(int id, const SimError& error) = 0;
        // An error of every request of the connection: an attempt that failed (attempt true),
        // a drop while none was on its way, bytes no request waited for.
        virtual void connectionError(int connection, const SimError& error, bool attempt) = 0;
        // A connection closed with no request on its way and no error of its requests.
        virtual void connectionClosed(const SimError& error) = 0;

    protected:
        ~Events() = default;
    };

    // clock: the run's clock, started by the scheduler.
    SimConnections(Events& events, const QElapsedTimer& clock, int answerTimeoutMs, int reconnectDelayMs);
    ~SimConnections() override;

    // The connection to the target (made for its first request) that carries the request.
    int add(const SlaveTarget& target, int request);
    const SlaveTarget& target(int connection) const;
    const std::vector<int>& requests(int connection) const;
    bool connected(int connection) const;

    // Opens every connection; their requests wait for them.
    void start();
    void stop();
    // A request due while its connection is not up: handed back with connectionUp().
    void wait(int connection, int request);
    // Puts the request frame of a sending on the connection, due within the answer timeout.
    void send(int connection, int id, const ModbusAsk& ask);

private:
    struct Connection;

    void open(Connection& connection);
    void closeSocket(Connection& connection);
    void attemptFailed(Connection& connection, const SimError& error);
    void answersArrived(Connection& connection);
    void answerTimeUp(Connection& connection);
    void armAnswerTimer(Connection& connection);
    // What closing a connection with no request on its way says: nothing more (its errors are
    // counted already), a line in the log, or an error of each of its requests.
    enum class IdleCut { Counted, LogOnly, CountForAll };
    // Closes the connection (it dropped, broke, stalled or a request on it timed out) and opens
    // it again after the reconnection delay; the requests on their way end with the reason.
    void reopen(Connection& connection, const SimError& reason, IdleCut idle);

    Events& events_;
    const QElapsedTimer& clock_;
    int answerTimeoutMs_; // as the image gives it, for the texts
    int reconnectDelayMs_;
    bool running_ = false;
    std::vector<std::unique_ptr<Connection>> connections_;
};

} // namespace marvex
