// Where a signal lies among the requests of its list, its state, and the checks of a
// configuration's signals.
#include "TestSupport.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalPlace.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

const Ipv4Address kSlave = Ipv4Address::of({10, 0, 0, 7});

ModbusRequest request(SdoList list, int row, RequestType type, int address, int points, int position, bool swap = false,
                      int startBit = 0)
{
    ModbusRequest r;
    r.list = list;
    r.row = row;
    r.slave = kSlave;
    r.type = type;
    r.function = functionCodeOf(list, type, points);
    r.address = address;
    r.points = points;
    r.position = position;
    r.swap = swap;
    r.startBit = startBit;
    return r;
}

Signal signal(const char* name, SdoList list, ModbusTable table, int address, const char* type,
              std::optional<int> bit = std::nullopt)
{
    Signal s;
    s.name = QString::fromLatin1(name);
    s.list = list;
    s.slave = kSlave;
    s.table = table;
    s.address = address;
    s.type = *signalTypeOf(QString::fromLatin1(type));
    s.bit = bit;
    return s;
}

// Read: holding registers 100..109 at byte 4, the same at byte 30 with Swap, coils 0..19 from
// bit 5 of byte 2, discrete inputs 0..7 at byte 40, input registers 0..1 at odd byte 45.
// Write: holding registers 0..3 at byte 1, coils 8..15 at byte 9 from bit 3.
Configuration configuration()
{
    Configuration c;
    c.read = {request(SdoList::Read, 1, RequestType::HoldingRegister, 100, 10, 4),
              request(SdoList::Read, 2, RequestType::CoilStatus, 0, 20, 2, false, 5),
              request(SdoList::Read, 3, RequestType::InputStatus, 0, 8, 40),
              request(SdoList::Read, 4, RequestType::InputRegister, 0, 2, 45),
              request(SdoList::Read, 5, RequestType::HoldingRegister, 1000, 10, 30, true)};
    c.write = {request(SdoList::Write, 1, RequestType::HoldingRegister, 0, 4, 1),
               request(SdoList::Write, 2, RequestType::CoilStatus, 8, 8, 9, false, 3)};
    return c;
}

struct PlaceCase {
    Signal signal;
    int row;
    int byte;
    std::optional<int> areaBit;
    std::vector<int> bytes;
    const char* plc;
};

TEST(SignalPlace, PlacesInTheAreaAsTheGatewayCopiesTheRequest)
{
    using enum ModbusTable;
    constexpr SdoList R = SdoList::Read;
    constexpr SdoList W = SdoList::Write;
    const PlaceCase cases[] = {
        // Registers at an offset inside the request: Position + 2 x (address - request address).
        {signal("u16", R, HoldingRegister, 103, "UINT16"), 1, 10, {}, {10, 11}, "%IW5"},
        {signal("i32", R, HoldingRegister, 102, "INT32"), 1, 8, {}, {8, 9, 10, 11}, "%IW4"},
        {signal("f64", R, HoldingRegister, 106, "FLOAT64"), 1, 16, {}, {16, 17, 18, 19, 20, 21, 22, 23}, "%IW8"},
        {signal("first", R, HoldingRegister, 100, "STRING(10)"),
         1,
         4,
         {},
         {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
         "%IW2"},
        // Swap on: each register's low byte comes first in the area.
        {signal("i32s", R, HoldingRegister, 1002, "INT32"), 5, 34, {}, {35, 34, 37, 36}, "%IW17"},
        // Bits of a register: with Swap off bits 8..15 lie in the register's first byte.
        {signal("b0", R, HoldingRegister, 101, "BOOL", 0), 1, 7, 0, {7}, "%IX7.0"},
        {signal("b7", R, HoldingRegister, 101, "BOOL", 7), 1, 7, 7, {7}, "%IX7.7"},
        {signal("b8", R, HoldingRegister, 101, "BOOL", 8), 1, 6, 0, {6}, "%IX6.0"},
        {signal("b15", R, HoldingRegister, 101, "BOOL", 15), 1, 6, 7, {6}, "%IX6.7"},
        // With Swap on bits 0..7 do.
        {signal("s0", R, HoldingRegister, 1001, "BOOL", 0), 5, 32, 0, {32}, "%IX32.0"},
        {signal("s7", R, HoldingRegister, 1001, "BOOL", 7), 5, 32, 7, {32}, "%IX32.7"},
        {signal("s8", R, HoldingRegister, 1001, "BOOL", 8), 5, 33, 0, {33}, "%IX33.0"},
        {signal("s15", R, HoldingRegister, 1001, "BOOL", 15), 5, 33, 7, {33}, "%IX33.7"},
        // Coils from Start Bit 5 of byte 2: coil k at bit 5 + k.
        {signal("c0", R, Coil, 0, "BOOL"), 2, 2, 5, {2}, "%IX2.5"},
        {signal("c3", R, Coil, 3, "BOOL"), 2, 3, 0, {3}, "%IX3.0"},
        {signal("c19", R, Coil, 19, "BOOL"), 2, 5, 0, {5}, "%IX5.0"},
        {signal("d7", R, DiscreteInput, 7, "BOOL"), 3, 40, 7, {40}, "%IX40.7"},
        // A value at an odd byte is named by its first byte.
        {signal("ir", R, InputRegister, 1, "INT16"), 4, 47, {}, {47, 48}, "%IB47"},
        {signal("ir0", R, InputRegister, 0, "UINT32"), 4, 45, {}, {45, 46, 47, 48}, "%IB45"},
        // The write list: the output area.
        {signal("w", W, HoldingRegister, 2, "UINT16"), 1, 5, {}, {5, 6}, "%QB5"},
        {signal("wb", W, HoldingRegister, 0, "BOOL", 12), 1, 1, 4, {1}, "%QX1.4"},
        {signal("wc", W, Coil, 13, "BOOL"), 2, 10, 0, {10}, "%QX10.0"},
    };
    const Configuration c = configuration();
    for (const PlaceCase& pc : cases) {
        SCOPED_TRACE(pc.signal.name.toStdString());
        const SignalPlace place = placeSignal(pc.signal, c);
        EXPECT_EQ(place.state, SignalState::Carried);
        EXPECT_EQ(place.rows, std::vector<int>{pc.row});
        EXPECT_EQ(place.byte, pc.byte);
        EXPECT_EQ(place.areaBit, pc.areaBit);
        EXPECT_EQ(place.bytes, pc.bytes);
        EXPECT_EQ(signalPlcAddress(pc.signal, place), QLatin1String(pc.plc));
    }
}

TEST(SignalPlace, TornOrNotCarried)
{
    using enum ModbusTable;
    Configuration c = configuration();
    // Registers 109..110: row 1 holds 109 only.
    const Signal across = signal("across", SdoList::Read, HoldingRegister, 109, "FLOAT32");
    EXPECT_EQ(placeSignal(across, c), (SignalPlace{SignalState::Torn, {1}, -1, {}, {}}));
    // A second request with 110..: each holds part.
    c.read.push_back(request(SdoList::Read, 6, RequestType::HoldingRegister, 110, 5, 60));
    EXPECT_EQ(placeSignal(across, c), (SignalPlace{SignalState::Torn, {1, 6}, -1, {}, {}}));
    // One that holds both carries it, whatever the others hold.
    c.read.push_back(request(SdoList::Read, 7, RequestType::HoldingRegister, 108, 4, 80));
    EXPECT_EQ(placeSignal(across, c).rows, std::vector<int>{7});
    EXPECT_EQ(placeSignal(across, c).byte, 82);

    // Registers the right request would hold, asked of another slave, port, unit, table or
    // list, or by a request that is not enabled.
    Signal other = signal("u16", SdoList::Read, HoldingRegister, 103, "UINT16");
    ASSERT_EQ(placeSignal(other, c).state, SignalState::Carried);
    const auto notCarried = [&](auto change) {
        Signal s = other;
        change(s);
        return placeSignal(s, c).state == SignalState::NotCarried;
    };
    EXPECT_TRUE(notCarried([](Signal& s) { s.slave = Ipv4Address::of({10, 0, 0, 8}); }));
    EXPECT_TRUE(notCarried([](Signal& s) { s.port = 503; }));
    EXPECT_TRUE(notCarried([](Signal& s) { s.unit = 2; }));
    EXPECT_TRUE(notCarried([](Signal& s) { s.table = InputRegister; }));
    EXPECT_TRUE(notCarried([](Signal& s) {
        s.list = SdoList::Write;
        s.address = 50;
    }));
    c.read.front().enabled = false;
    EXPECT_TRUE(notCarried([](Signal&) {}));
}

TEST(SignalPlace, ChecksRefuseAndWarn)
{
    using enum ModbusTable;
    const MessageTable& m = english();
    const Configuration c = configuration();
    const SignalList signalList = {
        signal("Level", SdoList::Read, HoldingRegister, 100, "UINT16"),
        signal("torn", SdoList::Read, HoldingRegister, 108, "INT64"),
        signal("away", SdoList::Write, HoldingRegister, 40, "UINT16"),
    };
    const SignalCheck check = checkSignals(signalList, c, m);
    EXPECT_EQ(check.refusals, QStringList{m.msg(Msg::SignalTornOneRow).arg("torn", "4", "108", "1", "read list")});
    EXPECT_EQ(check.refusals.front(),
              "Signal \"torn\" (4 registers from address 108): row 1 of the read list holds only part of "
              "it; one request must hold all its registers");
    EXPECT_EQ(
        check.warnings,
        QStringList{
            m.msg(Msg::SignalNotCarried).arg("away", "write list", "holding register", "40", "10.0.0.7", "502", "1")});
    EXPECT_EQ(check.warnings.front(), "Signal \"away\": no enabled request of the write list carries holding register "
                                      "40 of 10.0.0.7, port 502, unit 1, so it is not in the area");
}

TEST(SignalPlace, JsonGivesFieldsPlaceAndState)
{
    using enum ModbusTable;
    Signal valve = signal("Valve", SdoList::Read, HoldingRegister, 101, "BOOL", 8);
    valve.description = "open";
    Signal temp = signal("Temp", SdoList::Write, HoldingRegister, 40, "FLOAT32");
    temp.order = WordOrder::CDAB;
    temp.scale = 0.1;
    temp.offset = -40;
    temp.units = QStringLiteral("°C");
    const QJsonObject json = signalsJson({valve, temp}, configuration());
    const QByteArray expected = R"({"signals": [
        {"name": "Valve", "description": "open", "list": "read", "slave": "10.0.0.7", "port": 502, "unit": 1,
         "table": "holding register", "address": 101, "type": "BOOL", "bit": 8, "order": "ABCD", "scale": 1,
         "offset": 0, "units": "", "byte": 6, "area_bit": 0, "state": "carried", "plc": "%IX6.0"},
        {"name": "Temp", "description": "", "list": "write", "slave": "10.0.0.7", "port": 502, "unit": 1,
         "table": "holding register", "address": 40, "type": "FLOAT32", "bit": null, "order": "CDAB",
         "scale": 0.1, "offset": -40, "units": "°C", "byte": null, "area_bit": null, "state": "not-carried",
         "plc": null}]})";
    EXPECT_EQ(json, QJsonDocument::fromJson(expected).object()) << QJsonDocument(json).toJson().toStdString();
}

} // namespace
} // namespace marvex::test
