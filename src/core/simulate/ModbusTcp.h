#pragma once
// The Modbus TCP side of the simulator without the socket: request frames, the check of each
// answer against the request it answers, and one connection's stream of answers.
//
// A frame is the 7-byte header (transaction, protocol id 0, length of what follows, unit)
// and the PDU. An answer is taken only when every part of it fits its request: protocol id 0,
// a transaction that is awaited, the request's unit, its function code (or the function code
// with the exception bit and one exception code), a byte count that matches the quantity
// asked and the data that byte count announces, and for a write the address and value or
// quantity it confirms. Anything else is a malformed answer: nothing of it is used, and since
// a Modbus TCP stream cannot be resynchronised after a frame that cannot be trusted, the
// stream is broken and the connection must be opened again.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace marvex {

// What one request asks of its slave. A device identification read (function 43, MEI type 14)
// takes its read device id code (1 basic, 2 regular, 3 extended, 4 one object) in address and
// the object id it starts at in points.
struct ModbusAsk {
    int function = 3;
    int address = 0;
    int points = 1;
    int unit = 1;
    QList<quint16> values; // a write's registers, or its bits as 0 and 1
};

// The request frame of that transaction.
QByteArray modbusRequestFrame(quint16 transaction, const ModbusAsk& ask);

// What is wrong with an answer that cannot be used, with the values that say so; its text is
// composed by SimulatorTexts ("unit 2 instead of 1").
struct ModbusFault {
    enum class Kind : std::uint8_t {
        None,
        ProtocolId,   // the protocol id
        Length,       // the length field of the header
        Transaction,  // the transaction, not awaited
        Unit,         // the unit answered, the unit asked
        Function,     // the function code answered, the function code asked
        ByteCount,    // the byte count, the points asked, the bytes they take
        Data,         // the byte count, the bytes of data that follow
        Size,         // the bytes of the PDU, its function code, the bytes it has
        Confirmation, // the address and value confirmed, the address and value sent
        Padding,      // the points asked, with bits set past them
        ValueCount,   // the values answered, the points asked
    };
    Kind kind = Kind::None;
    std::array<int, 4> values{};

    bool operator==(const ModbusFault&) const = default;
};

// One object of a device identification answer: its id and its bytes as the device sent them.
struct ModbusDeviceObject {
    int id = 0;
    QByteArray value;

    bool operator==(const ModbusDeviceObject&) const = default;
};

// The function code of the device identification read (encapsulated interface, MEI type 14).
inline constexpr int kModbusDeviceIdFunction = 43;
inline constexpr int kModbusDeviceIdMeiType = 14;

struct ModbusAnswer {
    enum class Kind { Values, Exception, Malformed };
    Kind kind = Kind::Malformed;
    QList<quint16> values; // a read's registers, or its bits as 0 and 1 (points of them)
    int exception = 0;     // the exception code of an exception answer
    ModbusFault fault;     // what is wrong with a malformed answer
    // A device identification answer: its objects, and the object id the next read starts at
    // when more follow (-1 when none do).
    std::vector<ModbusDeviceObject> objects;
    int nextObject = -1;
};

// Reads the PDU of an answer (what follows the unit byte) against its request.
ModbusAnswer readModbusAnswer(const ModbusAsk& ask, QByteArrayView pdu);

// The longest a Modbus TCP frame's length field may be: the unit byte and a PDU of 253 bytes.
inline constexpr int kModbusMaxLength = 254;

// One connection's conversation: the requests on their way, matched to the answers by their
// transaction, whatever the order in which they come. It ends each sending once: answered
// (values or an exception), malformed, timed out, or abandoned with the connection.
class ModbusTcpSession {
public:
    explicit ModbusTcpSession(int answerTimeoutMs);

    struct Outcome {
        int request = -1; // -1: a malformed answer while no request was waiting
        ModbusAnswer answer;
        bool ends = true; // false: the request's sending had ended before (a repeated answer)
    };

    // A new transaction for the request, due by deadlineMs; returns the frame to send.
    QByteArray send(int request, const ModbusAsk& ask, qint64 deadlineMs);
    // Takes bytes of the stream that arrived at nowMs; each answer they complete is appended to
    // outcomes. At the first malformed answer the session breaks: every request on its way
    // ends with that fault (the request a repeated answer belongs to gets it too, without an
    // ending of its own), and nothing more is taken until reset().
    void feed(QByteArrayView bytes, qint64 nowMs, std::vector<Outcome>& outcomes);
    // Ends the requests whose deadline has passed, and returns them. An answer that comes for
    // them later is dropped without a word. When the bytes of a frame begun have waited longer
    // than the answer timeout for the rest, the stream has stalled (stalled() turns true).
    std::vector<int> expire(qint64 nowMs);
    // The next time expire() has something to do; -1 when nothing waits.
    qint64 nextDeadline() const;
    // Ends every request on its way (the connection is gone) and returns them; the session
    // starts afresh, as for a new connection.
    std::vector<int> reset();

    bool broken() const { return broken_; }
    const ModbusFault& fault() const { return fault_; }
    bool stalled() const { return stalled_; }
    std::size_t waiting() const { return onTheWay_.size(); }

private:
    struct Sent {
        int request;
        ModbusAsk ask;
        qint64 deadlineMs;
    };
    struct Ended {
        quint16 transaction;
        int request;
        bool timedOut;
    };

    void endedNow(quint16 transaction, int request, bool timedOut);
    const Ended* endedBefore(quint16 transaction) const;
    // Breaks the session: the requests on their way end with the fault; endedRequest (whose
    // sending ended before, -1 for none) is told the fault without an ending.
    void breakWith(const ModbusFault& fault, int endedRequest, std::vector<Outcome>& outcomes);

    int answerTimeoutMs_;
    quint16 nextTransaction_ = 1;
    std::unordered_map<quint16, Sent> onTheWay_;
    std::deque<Ended> ended_; // the latest transactions that ended, to know their late answers
    QByteArray buffer_;       // bytes of a frame not yet complete
    qint64 partialSinceMs_ = -1;
    bool broken_ = false;
    bool stalled_ = false;
    ModbusFault fault_;
};

} // namespace marvex
