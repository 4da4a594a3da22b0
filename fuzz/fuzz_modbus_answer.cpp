// The simulator's answer path: the input, less its first byte, is the stream a slave sends on
// a connection where a fixed set of requests (every function code, two units) is on its way.
// The first byte sets how the stream arrives: in pieces of 1 to 16 bytes, each a millisecond
// after the other, with the answer deadlines passing on the way. Whatever the bytes, each
// request ends once at most; an answer is used only when the stream holds, byte for byte, the
// correct answer frame to its request with those values; after a malformed answer nothing
// more is taken.
#include "FuzzSupport.h"

#include "core/simulate/ModbusTcp.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace marvex;

namespace {

struct Asked {
    quint16 transaction;
    ModbusAsk ask;
};

std::vector<ModbusAsk> asks()
{
    return {{.function = 1, .address = 0, .points = 10, .unit = 1},
            {.function = 2, .address = 7, .points = 3, .unit = 2},
            {.function = 3, .address = 0, .points = 4, .unit = 1},
            {.function = 4, .address = 65535, .points = 1, .unit = 1},
            {.function = 5, .address = 20, .points = 1, .unit = 1, .values = {1}},
            {.function = 6, .address = 30, .points = 1, .unit = 2, .values = {0x1234}},
            {.function = 15, .address = 40, .points = 10, .unit = 1, .values = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1}},
            {.function = 16, .address = 50, .points = 3, .unit = 1, .values = {1, 2, 0xFFFF}}};
}

void putWord(QByteArray& bytes, int value)
{
    bytes += char((value >> 8) & 0xFF);
    bytes += char(value & 0xFF);
}

QByteArray frameOf(quint16 transaction, int unit, const QByteArray& pdu)
{
    QByteArray frame;
    putWord(frame, transaction);
    putWord(frame, 0);
    putWord(frame, int(pdu.size()) + 1);
    frame += char(unit);
    return frame + pdu;
}

// The correct answer frame to a request with those values, written here from the protocol
// rather than by the code under test.
QByteArray answerFrame(const Asked& asked, const QList<quint16>& values)
{
    const ModbusAsk& a = asked.ask;
    QByteArray pdu(1, char(a.function));
    if (a.function == 1 || a.function == 2) {
        QByteArray bits((a.points + 7) / 8, '\0');
        for (int k = 0; k < a.points; ++k)
            if (values[k])
                bits[k / 8] = char(quint8(bits[k / 8]) | (1 << (k % 8)));
        pdu += char(bits.size());
        pdu += bits;
    } else if (a.function == 3 || a.function == 4) {
        pdu += char(2 * a.points);
        for (quint16 v : values)
            putWord(pdu, v);
    } else {
        putWord(pdu, a.address);
        putWord(pdu, a.function == 5 ? (a.values[0] ? 0xFF00 : 0) : a.function == 6 ? a.values[0] : a.points);
    }
    return frameOf(asked.transaction, a.unit, pdu);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int piece = data[0] % 16 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ModbusTcpSession session(50);
    std::vector<Asked> asked;
    for (const ModbusAsk& a : asks()) {
        const QByteArray frame = session.send(int(asked.size()), a, 20 + 5 * qint64(asked.size()));
        asked.push_back(Asked{quint16((quint8(frame[0]) << 8) | quint8(frame[1])), a});
    }

    std::set<int> ended;
    auto end = [&](int request) {
        if (request < 0)
            return;
        if (!ended.insert(request).second)
            fuzz::fault(QStringLiteral("request %1 ended twice").arg(request));
    };
    qint64 now = 0;
    for (qsizetype at = 0; at < stream.size(); at += piece, ++now) {
        const bool wasBroken = session.broken();
        std::vector<ModbusTcpSession::Outcome> outcomes;
        session.feed(QByteArrayView(stream.constData() + at, std::min<qsizetype>(piece, stream.size() - at)), now,
                     outcomes);
        if (wasBroken && !outcomes.empty())
            fuzz::fault("a broken session took an answer");
        for (const ModbusTcpSession::Outcome& o : outcomes) {
            if (o.ends)
                end(o.request);
            else if (!ended.count(o.request))
                fuzz::fault(QStringLiteral("request %1 told of a repeated answer before it ended").arg(o.request));
            if (o.answer.kind == ModbusAnswer::Kind::Malformed) {
                if (!session.broken())
                    fuzz::fault("a malformed answer left the session unbroken");
                continue;
            }
            if (o.request < 0)
                fuzz::fault("an answer that is no request's");
            const Asked& a = asked[std::size_t(o.request)];
            QByteArray expected;
            if (o.answer.kind == ModbusAnswer::Kind::Exception) {
                expected = frameOf(a.transaction, a.ask.unit,
                                   QByteArray(1, char(a.ask.function | 0x80)) + char(o.answer.exception));
            } else {
                const bool reads = a.ask.function <= 4;
                if (o.answer.values.size() != (reads ? a.ask.points : 0))
                    fuzz::fault(QStringLiteral("request %1 took %2 values").arg(o.request).arg(o.answer.values.size()));
                for (quint16 v : o.answer.values)
                    if ((a.ask.function == 1 || a.ask.function == 2) && v > 1)
                        fuzz::fault("a status bit other than 0 or 1");
                expected = answerFrame(a, o.answer.values);
            }
            if (!stream.left(at + piece).contains(expected))
                fuzz::fault(QStringLiteral("request %1 took an answer the stream does not hold").arg(o.request));
        }
        for (int request : session.expire(now))
            end(request);
    }
    return 0;
}
