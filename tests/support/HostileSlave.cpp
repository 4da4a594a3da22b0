/*
 * Accepts local connections, cuts their bytes into Modbus TCP requests and lets a script answer
 * each one. Incoming bytes collect per socket in pending_ until takeExchange finds a whole frame;
 * take then counts it and calls the script, which usually goes through answer, frameOf and reply
 * or dribble. The pending_ entry also marks a connection as open, so the disconnect handler and
 * take depend on each other. Everything runs from Qt signals and timers, so an event loop has to
 * turn.
 */
#include "HostileSlave.h"

#include <QPointer>
#include <QTimer>

namespace marvex::test {

namespace {

// High byte first: 01 F6 gives 502. The quint8 casts keep bytes from 0x80 up from turning
// negative.
int word(const QByteArray& bytes, int at)
{
    return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]);
}

void putWord(QByteArray& bytes, int value)
{
    bytes += char((value >> 8) & 0xFF);
    bytes += char(value & 0xFF);
}

} // namespace

int hostileRegister(int address)
{
    return (1000 + address) & 0xFFFF;
}

bool hostileBit(int address)
{
    return address % 3 == 0;
}

// The true length counts the unit byte plus the PDU: a one-register answer has a PDU of 4 bytes
// and so length 5. Negative ids take the request's own.
QByteArray Exchange::frameOf(const QByteArray& pdu, int length, int protocol, int transactionId, int unitId) const
{
    QByteArray bytes;
    putWord(bytes, transactionId < 0 ? transaction : transactionId);
    putWord(bytes, protocol);
    putWord(bytes, length < 0 ? int(pdu.size()) + 1 : length);
    bytes += char(unitId < 0 ? unit : unitId);
    return bytes + pdu;
}

QByteArray Exchange::answer() const
{
    QByteArray pdu(1, char(function));
    switch (function) {
    case 1:
    case 2: {
        // Rounds up to whole bytes and fills each from its lowest bit. Ten bits from address 0 set
        // bits 0, 3, 6 and 9, giving 49 02 in hex.
        QByteArray data((quantity + 7) / 8, '\0');
        for (int k = 0; k < quantity; ++k)
            if (hostileBit(address + k))
                data[k / 8] = char(quint8(data[k / 8]) | (1 << (k % 8)));
        pdu += char(data.size());
        pdu += data;
        break;
    }
    case 3:
    case 4:
        pdu += char(2 * quantity);
        for (int k = 0; k < quantity; ++k)
            putWord(pdu, hostileRegister(address + k));
        break;
    default: // the writes echo address and value or quantity
        pdu += frame.mid(8, 4);
        break;
    }
    return frameOf(pdu);
}

void Exchange::reply(const QByteArray& bytes) const
{
    socket->write(bytes);
    socket->flush();
}

// Returns at once; three bytes at 100 ms leave after 100, 200 and 300 ms. The socket is each
// timer's context, so its deletion cancels the rest.
void Exchange::dribble(const QByteArray& bytes, int ms) const
{
    QPointer<QTcpSocket> target = socket;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QTimer::singleShot(int(i + 1) * ms, target, [target, byte = bytes.mid(i, 1)] {
            if (target && target->state() == QAbstractSocket::ConnectedState) {
                target->write(byte);
                target->flush();
            }
        });
    }
}

HostileSlave::HostileSlave()
    : HostileSlave([](const Exchange& e) { e.reply(e.answer()); })
{
}

HostileSlave::HostileSlave(Script script, int port)
    : script_(std::move(script))
{
    server_.listen(QHostAddress::LocalHost, quint16(port));
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            // Without this, small writes could be merged before sending, and dribbled bytes would
            // arrive together.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                pending_.erase(socket);
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { take(socket); });
            if (onAccept_)
                onAccept_(socket);
        }
    });
}

HostileSlave::~HostileSlave()
{
    server_.close();
    // The connections go before the tables their handlers use.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
        // Deleting an open socket can emit disconnected; cutting the handlers first keeps them
        // from running during the teardown.
        socket->disconnect();
        delete socket;
    }
}

int HostileSlave::framesOf(int function) const
{
    const auto found = framesOf_.find(function);
    return found == framesOf_.end() ? 0 : found->second;
}

bool takeExchange(QByteArray& stream, Exchange& e)
{
    // The length field counts from the unit byte on, after the first 6 bytes: length 6 means a
    // frame of 12.
    if (stream.size() < 8 || stream.size() < 6 + word(stream, 4))
        return false;
    const int length = word(stream, 4);
    e = Exchange{};
    e.frame = stream.left(6 + length);
    stream.remove(0, 6 + length);
    e.transaction = word(e.frame, 0);
    e.unit = quint8(e.frame[6]);
    e.function = quint8(e.frame[7]);
    e.address = e.frame.size() >= 10 ? word(e.frame, 8) : 0;
    e.quantity = (e.function == 5 || e.function == 6) ? 1 : e.frame.size() >= 12 ? word(e.frame, 10) : 0;
    return true;
}

void HostileSlave::take(QTcpSocket* socket)
{
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    Exchange e;
    while (takeExchange(buffer, e)) {
        e.slave = this;
        e.socket = socket;
        e.index = frames_++;
        ++framesOf_[e.function];
        script_(e);
        // Closing may run the disconnect handler inside the script, which erases the entry buffer
        // refers to, so buffer must not be touched again.
        if (!pending_.count(socket))
            return; // the script closed the connection
    }
}

} // namespace marvex::test
