// signals.xml as every reader of it takes it (loadSignals). A file it refuses gives a message
// that names the file and stays as it was; of a file it takes, every signal reads again from
// its texts as the same signal, and the list saved and loaded again is the same list and saves
// to the same bytes. Each signal taken is then given a request of its slave and table that
// holds it, at a Position, Start Bit, Swap and offset taken from the input's bytes, the slave's
// registers too: the signal must be carried, and the area the gateway fills for that request
// holds, at the place the placement names, the bytes the codec decodes the value from.
#include "FuzzSupport.h"

#include "core/access/AreaPlace.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalCodec.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"

#include <QDir>
#include <QFile>

using namespace marvex;

namespace {

// The input's bytes one after the other from a start, over again from the first at its end
// (zeros for an empty input).
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size, std::size_t start)
        : data_(data)
        , size_(size)
        , at_(size == 0 ? 0 : start % size)
    {
    }
    std::uint8_t next()
    {
        if (size_ == 0)
            return 0;
        const std::uint8_t byte = data_[at_];
        at_ = (at_ + 1) % size_;
        return byte;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_;
};

bool areaBit(const QByteArray& area, int byte, int bit)
{
    return ((std::uint8_t(area[byte]) >> bit) & 1) != 0;
}

void checkPlacedAsDecoded(const Signal& signal, InputBytes bytes)
{
    const MessageTable& messages = fuzz::builtinMessages();
    const bool bits = isBitTable(signal.table);
    const int width = signalWidth(signal);
    ModbusRequest request;
    request.list = signal.list;
    request.row = 1;
    request.slave = signal.slave;
    request.port = signal.port;
    request.unit = signal.unit;
    request.type = requestTypeOfTable(signal.table);
    const int before = std::min(signal.address, bytes.next() % 4);
    const int after = std::min(65536 - signal.address - width, bytes.next() % 4);
    request.address = signal.address - before;
    request.points = before + width + after;
    request.position = bytes.next();
    request.startBit = bits ? bytes.next() % 8 : 0;
    request.swap = !bits && (bytes.next() & 1) != 0;

    const SignalPlace place = placeSignal(signal, std::vector<ModbusRequest>{request});
    if (place.state != SignalState::Carried)
        fuzz::fault(QStringLiteral("signal %1 is not carried by a request that holds it").arg(signal.name));

    // The slave's values for the request, and the bytes the signal's registers hold.
    QList<quint16> values;
    for (int k = 0; k < request.points; ++k)
        values << (bits ? quint16(bytes.next() & 1) : quint16(bytes.next() << 8 | bytes.next()));
    QByteArray held;
    if (bits) {
        held.append(char(values[before]));
    } else {
        for (int k = 0; k < width; ++k) {
            const quint16 value = values[before + k];
            held.append(char(value >> 8));
            held.append(char(value & 0xFF));
        }
    }
    const AreaPlace areaPlace{request.position, request.startBit, request.points, bits, request.swap};
    QByteArray area(request.position + areaPlace.byteSpan(), '\0');
    areaPlace.put(area, values);

    const SignalCoding coding{signal.table, signal.type, signal.order, bits ? 0 : signal.bit.value_or(0)};
    const Result<SignalValue> value = decodeSignal(held, coding, messages);
    if (!value)
        fuzz::fault(QStringLiteral("signal %1 does not decode: %2").arg(signal.name, value.error()));
    if (signal.type.type == DataType::Bool) {
        if (!place.areaBit || int(place.bytes.size()) != 1 || place.bytes.front() != place.byte)
            fuzz::fault(QStringLiteral("BOOL signal %1 is placed on no one bit").arg(signal.name));
        if (areaBit(area, place.byte, *place.areaBit) != std::get<bool>(*value))
            fuzz::fault(
                QStringLiteral("BOOL signal %1 is placed on another bit than it decodes from").arg(signal.name));
        return;
    }
    if (int(place.bytes.size()) != held.size() || area.mid(place.byte, held.size()) != areaBytesOf(held, request.swap))
        fuzz::fault(
            QStringLiteral("signal %1 is placed on other bytes than the codec puts in the area").arg(signal.name));
    for (int k = 0; k < held.size(); ++k)
        if (area[place.bytes[std::size_t(k)]] != held[k])
            fuzz::fault(
                QStringLiteral("byte %1 of signal %2 is placed where the area holds another").arg(k).arg(signal.name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = fuzz::runPath(QStringLiteral("signals.xml"));
    static const QString savedPath = fuzz::runPath(QStringLiteral("saved-signals.xml"));
    fuzz::writeInput(path, data, size);
    const Expected<SignalList, Error> loaded = loadSignals(path, fuzz::builtinMessages());
    if (!loaded) {
        const Error& error = loaded.error();
        if (error.kind != ErrorKind::FileUnreadable && error.kind != ErrorKind::InputRefused)
            fuzz::fault(QStringLiteral("a refusal of another kind: %1").arg(error.text));
        if (!error.text.contains(QDir::toNativeSeparators(path)))
            fuzz::fault(QStringLiteral("a refusal that does not name the file: %1").arg(error.text));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)
            || file.readAll() != QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)))
            fuzz::fault("a file refused has changed");
        return 0;
    }
    fuzz::checkTakenSignals(*loaded, savedPath, "signals.xml");
    for (std::size_t i = 0; i < loaded->size(); ++i)
        checkPlacedAsDecoded((*loaded)[i], InputBytes(data, size, 7 * i));
    return 0;
}
