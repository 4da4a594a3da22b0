#pragma once
// A scriptable Modbus TCP slave on 127.0.0.1 for the tests of what the simulator does with
// slaves that answer badly. It reads request frames from each connection, counts them, and
// hands each one to a script that answers it: correctly, with bytes of its own, late, in
// pieces, or not at all, or that closes the connection. Its correct answers hold holding and
// input register k = 1000 + k and coil and input status k = (k % 3 == 0); written values are
// counted, not stored.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <memory>

namespace marvex::test {

class HostileSlave;

// One request frame as the slave received it, and the ways to answer it.
struct Exchange {
    HostileSlave* slave = nullptr;
    QTcpSocket* socket = nullptr;
    QByteArray frame; // the whole frame, header included
    int transaction = 0;
    int unit = 0;
    int function = 0;
    int address = 0;
    int quantity = 0; // points asked (1 for the single writes)
    int index = 0;    // frames received before this one, on every connection

    // The correct answer frame.
    QByteArray answer() const;
    // An answer frame around a PDU of the request's transaction and unit; protocol id and
    // length as given (length -1: the true length).
    QByteArray frameOf(const QByteArray& pdu, int length = -1, int protocol = 0, int transaction = -1,
                       int unit = -1) const;
    void reply(const QByteArray& bytes) const;
    // Writes the bytes one by one, a byte every ms milliseconds.
    void dribble(const QByteArray& bytes, int ms) const;
};

// Cuts the first whole request frame off the bytes of a stream, read into an Exchange (no
// slave, no socket, index 0); false while the frame is still incomplete.
bool takeExchange(QByteArray& stream, Exchange& exchange);

class HostileSlave {
public:
    using Script = std::function<void(const Exchange&)>;

    // Answers correctly unless given a script; listens on a free port unless given one.
    HostileSlave();
    explicit HostileSlave(Script script, int port = 0);
    ~HostileSlave();
    HostileSlave(const HostileSlave&) = delete;
    HostileSlave& operator=(const HostileSlave&) = delete;

    int port() const { return server_.serverPort(); }
    void setScript(Script script) { script_ = std::move(script); }
    // Called for each connection accepted, before any frame is read (close it, flood it ...).
    void onAccept(std::function<void(QTcpSocket*)> action) { onAccept_ = std::move(action); }

    int connections() const { return connections_; }
    int frames() const { return frames_; }
    int framesOf(int function) const;

private:
    void take(QTcpSocket* socket);

    QTcpServer server_;
    Script script_;
    std::function<void(QTcpSocket*)> onAccept_;
    std::map<QTcpSocket*, QByteArray> pending_;
    std::map<int, int> framesOf_;
    int connections_ = 0;
    int frames_ = 0;
};

// The value a correct answer holds: register k = 1000 + k, status bit k = (k % 3 == 0).
int hostileRegister(int address);
bool hostileBit(int address);

} // namespace marvex::test
