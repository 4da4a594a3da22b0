/*
 * Builds request frames, checks answer PDUs against the request they answer, and keeps the state
 * of one connection between the two. A request goes out through send(), which files it under its
 * transaction. feed() cuts the incoming bytes into frames, looks up that transaction and hands the
 * PDU to readModbusAnswer(). Time comes only from the caller, so the deadlines given to send() and
 * the nowMs of feed() and expire() must be on one clock. After a break, feed() ignores its input
 * until reset().
 */
#include "core/simulate/ModbusTcp.h"

#include "core/access/ModbusFunctions.h"

#include <algorithm>

namespace marvex {

namespace {

// Transactions that ended are remembered this long (in transactions), so that a late answer
// to a timed-out request is known as such and a repeated answer is named as one.
constexpr std::size_t kEndedRemembered = 512;

constexpr int kHeaderBytes = 7;

// Modbus puts the high byte first: 300 becomes 01 2C. Bits above the lower 16 are dropped.
void putWord(QByteArray& bytes, int value)
{
    bytes += char((value >> 8) & 0xFF);
    bytes += char(value & 0xFF);
}

int wordAt(QByteArrayView bytes, qsizetype at)
{
    // Without the quint8 casts a byte of 0x80 or more could be sign-extended and spoil the high
    // byte. The caller makes sure that at + 1 is inside the view.
    return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]);
}

// The bits as Modbus packs them: point k in bit k % 8 of byte k / 8.
QByteArray packedBits(const QList<quint16>& bits)
{
    // Rounds up to whole bytes, zeroed so that the bits past the last point stay 0: 10 bits take 2
    // bytes, and point 9 is bit 1 of byte 1.
    QByteArray bytes((bits.size() + 7) / 8, '\0');
    for (qsizetype k = 0; k < bits.size(); ++k)
        if (bits[k])
            bytes[k / 8] = char(quint8(bytes[k / 8]) | (1 << (k % 8)));
    return bytes;
}

// The bytes of data that the answer to a read of points takes.
int dataBytesAsked(const ModbusFunction& f, int points)
{
    return f.bits ? (points + 7) / 8 : 2 * points;
}

// What a write answer confirms besides the address: the value of a single write (FF00 or 0000
// for a coil), the quantity of a multiple one.
int confirmedValue(const ModbusAsk& ask)
{
    // A single write without a value counts as 0, both in the frame sent and in the confirmation
    // expected, as both come from here.
    const quint16 first = ask.values.isEmpty() ? 0 : ask.values.front();
    switch (ask.function) {
    case 5: return first ? 0xFF00 : 0x0000;
    case 6: return first;
    default: return ask.points;
    }
}

ModbusAnswer malformed(ModbusFault::Kind kind, int a = 0, int b = 0, int c = 0, int d = 0)
{
    ModbusAnswer answer;
    answer.kind = ModbusAnswer::Kind::Malformed;
    answer.fault = ModbusFault{kind, {a, b, c, d}};
    return answer;
}

// The answer of a device identification read: MEI type 14 and the read device id code asked,
// conformity level, more follows (00 or FF), next object id, number of objects, then each
// object as id, length and bytes, filling the PDU exactly.
ModbusAnswer readDeviceIdAnswer(const ModbusAsk& ask, QByteArrayView pdu)
{
    using Fault = ModbusFault::Kind;
    const int size = int(pdu.size());
    constexpr int kHead = 7;
    if (size < kHead)
        return malformed(Fault::Size, size, ask.function, kHead);
    const int meiType = quint8(pdu[1]);
    const int code = quint8(pdu[2]);
    // The read device id code travels in ask.address, so that is what the echoed code is compared
    // with.
    if (meiType != kModbusDeviceIdMeiType || code != ask.address)
        return malformed(Fault::Confirmation, meiType, code, kModbusDeviceIdMeiType, ask.address);
    const int moreFollows = quint8(pdu[4]);
    if (moreFollows != 0x00 && moreFollows != 0xFF)
        return malformed(Fault::Data, moreFollows, size - kHead);
    ModbusAnswer a;
    a.kind = ModbusAnswer::Kind::Values;
    a.nextObject = moreFollows ? quint8(pdu[5]) : -1;
    const int count = quint8(pdu[6]);
    qsizetype at = kHead;
    for (int k = 0; k < count; ++k) {
        // The first test makes sure the id and length bytes exist before the second reads the
        // length. With 12 bytes and an object at 7, a length of 3 just fits and moves at to 12; a
        // length of 4 is refused.
        if (size - at < 2 || size - at - 2 < quint8(pdu[at + 1]))
            return malformed(Fault::Data, count, size - kHead);
        const int length = quint8(pdu[at + 1]);
        a.objects.push_back(ModbusDeviceObject{quint8(pdu[at]), pdu.sliced(at + 2, length).toByteArray()});
        at += 2 + length;
    }
    // Bytes left over after the announced number of objects are as wrong as missing ones.
    if (at != size)
        return malformed(Fault::Data, count, size - kHead);
    return a;
}

} // namespace

QByteArray modbusRequestFrame(quint16 transaction, const ModbusAsk& ask)
{
    QByteArray pdu(1, char(ask.function));
    if (ask.function == kModbusDeviceIdFunction) {
        pdu += char(kModbusDeviceIdMeiType);
        pdu += char(ask.address);
        pdu += char(ask.points);
    } else {
        putWord(pdu, ask.address);
    }
    switch (ask.function) {
    case kModbusDeviceIdFunction: break;
    case 5:
    case 6: putWord(pdu, confirmedValue(ask)); break;
    case 15: {
        const QByteArray bits = packedBits(ask.values.mid(0, ask.points));
        putWord(pdu, ask.points);
        pdu += char(bits.size());
        pdu += bits;
        break;
    }
    case 16:
        putWord(pdu, ask.points);
        // The byte count has a single byte, so it holds for up to 127 registers.
        pdu += char(2 * ask.points);
        // Registers without a value are sent as 0, so that the data always has the length the byte
        // count announces.
        for (int k = 0; k < ask.points; ++k)
            putWord(pdu, k < ask.values.size() ? ask.values[k] : 0);
        break;
    default: // the reads
        putWord(pdu, ask.points);
        break;
    }
    QByteArray frame;
    frame.reserve(kHeaderBytes + pdu.size());
    putWord(frame, transaction);
    putWord(frame, 0);
    // The length field counts the unit byte and the PDU. A read has a PDU of 5 bytes, so the field
    // says 6 and the frame takes 12 bytes.
    putWord(frame, int(pdu.size()) + 1);
    frame += char(ask.unit);
    return frame + pdu;
}

ModbusAnswer readModbusAnswer(const ModbusAsk& ask, QByteArrayView pdu)
{
    using Fault = ModbusFault::Kind;
    const int size = int(pdu.size()); // a frame's length field keeps it within 253
    const ModbusFunction* f = modbusFunction(ask.function);
    const bool deviceId = ask.function == kModbusDeviceIdFunction;
    if ((!f && !deviceId) || pdu.isEmpty())
        return malformed(Fault::Size, size, ask.function, 2);
    const int function = quint8(pdu[0]);
    // Tested before the function code is compared, since an exception answer carries a different
    // code: 0x83 for a request of function 3.
    if (function == (ask.function | 0x80)) {
        if (size != 2)
            return malformed(Fault::Size, size, function, 2);
        ModbusAnswer a;
        a.kind = ModbusAnswer::Kind::Exception;
        a.exception = quint8(pdu[1]);
        return a;
    }
    if (function != ask.function)
        return malformed(Fault::Function, function, ask.function);
    // Must come before f is used: f may be null here, but only for a device identification read.
    if (deviceId)
        return readDeviceIdAnswer(ask, pdu);

    ModbusAnswer a;
    a.kind = ModbusAnswer::Kind::Values;
    if (f->writes) {
        if (size != 5)
            return malformed(Fault::Size, size, function, 5);
        const int address = wordAt(pdu, 1);
        const int value = wordAt(pdu, 3);
        if (address != ask.address || value != confirmedValue(ask))
            return malformed(Fault::Confirmation, address, value, ask.address, confirmedValue(ask));
        return a;
    }
    if (size < 2)
        return malformed(Fault::Size, size, function, 2);
    const int byteCount = quint8(pdu[1]);
    // Once the byte count equals the bytes that follow and then the bytes asked, the loop below
    // cannot read past the PDU.
    if (byteCount != size - 2)
        return malformed(Fault::Data, byteCount, size - 2);
    const int asked = dataBytesAsked(*f, ask.points);
    if (byteCount != asked) {
        // An even byte count still makes whole registers, so the fault can be told in values: 6
        // bytes for 2 registers asked gives 3 and 2. Anything else is told in bytes.
        if (!f->bits && byteCount % 2 == 0)
            return malformed(Fault::ValueCount, byteCount / 2, ask.points);
        return malformed(Fault::ByteCount, byteCount, ask.points, asked);
    }
    // The bits of the last byte past the points asked are sent as 0: a bit set there is a
    // point the slave was not asked for.
    if (f->bits && ask.points % 8 != 0 && (quint8(pdu[1 + byteCount]) >> (ask.points % 8)) != 0)
        return malformed(Fault::Padding, ask.points);
    a.values.reserve(ask.points);
    // The data starts at byte 2. Point 9 of a bit read is bit 1 of byte 3; register 2 is bytes 6
    // and 7.
    for (int k = 0; k < ask.points; ++k) {
        if (f->bits)
            a.values.push_back((quint8(pdu[2 + k / 8]) >> (k % 8)) & 1);
        else
            a.values.push_back(quint16(wordAt(pdu, 2 + 2 * k)));
    }
    return a;
}

ModbusTcpSession::ModbusTcpSession(int answerTimeoutMs)
    : answerTimeoutMs_(answerTimeoutMs)
{
}

QByteArray ModbusTcpSession::send(int request, const ModbusAsk& ask, qint64 deadlineMs)
{
    // A transaction still on its way is never given out twice (65536 of them would have to be).
    quint16 transaction = nextTransaction_++;
    // The counter wraps from 65535 to 0, so after a long run it can meet a number that still
    // waits.
    while (onTheWay_.count(transaction))
        transaction = nextTransaction_++;
    onTheWay_[transaction] = Sent{request, ask, deadlineMs};
    return modbusRequestFrame(transaction, ask);
}

void ModbusTcpSession::endedNow(quint16 transaction, int request, bool timedOut)
{
    ended_.push_back(Ended{transaction, request, timedOut});
    // The oldest entry goes first. An answer to a forgotten transaction is treated as one never
    // sent and breaks the session.
    if (ended_.size() > kEndedRemembered)
        ended_.pop_front();
}

// Searches from the newest, so that the latest ending of a reused number counts. The pointer holds
// until endedNow() drops that entry or reset() clears the list.
const ModbusTcpSession::Ended* ModbusTcpSession::endedBefore(quint16 transaction) const
{
    for (auto it = ended_.rbegin(); it != ended_.rend(); ++it)
        if (it->transaction == transaction)
            return &*it;
    return nullptr;
}

void ModbusTcpSession::breakWith(const ModbusFault& fault, int endedRequest, std::vector<Outcome>& outcomes)
{
    broken_ = true;
    fault_ = fault;
    ModbusAnswer answer;
    answer.fault = fault;
    bool any = false;
    for (const auto& [transaction, sent] : onTheWay_) {
        outcomes.push_back(Outcome{sent.request, answer, true});
        any = true;
    }
    // Looks only at the outcomes just appended, as the vector may hold earlier ones. A request
    // that is on its way again already has the fault with an ending and is not told twice.
    if (endedRequest >= 0
        && std::none_of(outcomes.end() - qsizetype(onTheWay_.size()), outcomes.end(),
                        [&](const Outcome& o) { return o.request == endedRequest; })) {
        outcomes.push_back(Outcome{endedRequest, answer, false});
        any = true;
    }
    // Only now, since the test above takes the number of appended outcomes from the size of this
    // map.
    onTheWay_.clear();
    buffer_.clear();
    partialSinceMs_ = -1;
    // With no request to tell, the fault is still reported once, under request -1.
    if (!any)
        outcomes.push_back(Outcome{-1, answer});
}

// Deadlines are not looked at here: an answer that arrives late but before expire() has run is
// still taken.
void ModbusTcpSession::feed(QByteArrayView bytes, qint64 nowMs, std::vector<Outcome>& outcomes)
{
    if (broken_ || bytes.isEmpty())
        return;
    if (buffer_.isEmpty())
        partialSinceMs_ = nowMs;
    buffer_.append(bytes);
    qsizetype at = 0;
    // The frames are read in place through views, so the buffer must not change while one is in
    // use; the bytes consumed are removed after the loop.
    while (!broken_ && buffer_.size() - at >= kHeaderBytes) {
        const QByteArrayView header(buffer_.constData() + at, kHeaderBytes);
        const int protocol = wordAt(header, 2);
        const int length = wordAt(header, 4);
        if (protocol != 0) {
            breakWith(ModbusFault{ModbusFault::Kind::ProtocolId, {protocol}}, -1, outcomes);
            return;
        }
        // The least is the unit, the function code and one more byte. Checked before waiting for
        // the rest, so that a bad length is reported at once.
        if (length < 3 || length > kModbusMaxLength) {
            breakWith(ModbusFault{ModbusFault::Kind::Length, {length}}, -1, outcomes);
            return;
        }
        // The length counts from the unit byte, after the first 6 bytes. An answer with one
        // register has length 5 and takes 11 bytes.
        if (buffer_.size() - at < 6 + length)
            break; // the rest of this frame is still to come
        const quint16 transaction = quint16(wordAt(header, 0));
        const int unit = quint8(header[6]);
        const QByteArrayView pdu(buffer_.constData() + at + kHeaderBytes, length - 1);
        at += 6 + length;
        // Bytes behind this frame begin another one, whose wait starts now.
        partialSinceMs_ = nowMs;

        const auto found = onTheWay_.find(transaction);
        if (found == onTheWay_.end()) {
            const Ended* ended = endedBefore(transaction);
            if (ended && ended->timedOut)
                continue; // the late answer of a request already counted as unanswered
            breakWith(ModbusFault{ModbusFault::Kind::Transaction, {transaction}}, ended ? ended->request : -1,
                      outcomes);
            return;
        }
        // A copy, because the entry is erased before the request is used for the outcome.
        const Sent sent = found->second;
        ModbusAnswer answer = unit == sent.ask.unit ? readModbusAnswer(sent.ask, pdu)
                                                    : malformed(ModbusFault::Kind::Unit, unit, sent.ask.unit);
        if (answer.kind == ModbusAnswer::Kind::Malformed) {
            // Still on its way: it ends with the others.
            breakWith(answer.fault, -1, outcomes);
            return;
        }
        onTheWay_.erase(found);
        endedNow(transaction, sent.request, false);
        outcomes.push_back(Outcome{sent.request, std::move(answer)});
    }
    buffer_.remove(0, at);
    if (buffer_.isEmpty())
        partialSinceMs_ = -1;
}

std::vector<int> ModbusTcpSession::expire(qint64 nowMs)
{
    std::vector<int> expired;
    for (auto it = onTheWay_.begin(); it != onTheWay_.end();) {
        // A deadline equal to nowMs has passed, so a call at exactly the time nextDeadline() gave
        // does end the request.
        if (it->second.deadlineMs <= nowMs) {
            expired.push_back(it->second.request);
            endedNow(it->first, it->second.request, true);
            it = onTheWay_.erase(it);
        } else {
            ++it;
        }
    }
    // Stalling ends no request and does not stop feed(). The flag stays set until reset(), so the
    // caller has to ask for it.
    if (partialSinceMs_ >= 0 && nowMs - partialSinceMs_ >= answerTimeoutMs_)
        stalled_ = true;
    return expired;
}

qint64 ModbusTcpSession::nextDeadline() const
{
    // The wait of a partial frame counts as a deadline too: begun at 1000 with a timeout of 500,
    // it is due at 1500 unless a request is due earlier.
    qint64 next = partialSinceMs_ >= 0 ? partialSinceMs_ + answerTimeoutMs_ : -1;
    for (const auto& [transaction, sent] : onTheWay_)
        if (next < 0 || sent.deadlineMs < next)
            next = sent.deadlineMs;
    return next;
}

// The transaction counter is not set back, so numbering goes on across connections. The ended
// transactions are forgotten, as their answers belonged to the old stream.
std::vector<int> ModbusTcpSession::reset()
{
    std::vector<int> abandoned;
    for (const auto& [transaction, sent] : onTheWay_)
        abandoned.push_back(sent.request);
    onTheWay_.clear();
    ended_.clear();
    buffer_.clear();
    partialSinceMs_ = -1;
    broken_ = false;
    stalled_ = false;
    fault_ = {};
    return abandoned;
}

} // namespace marvex
