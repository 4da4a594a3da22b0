#pragma once
// A plant whose slave holds known values in every type and word order, with the signals that
// name them: the fixture of the tests of the simulator's signals (core, window and marvex-cli).
// The read row asks holding registers 0..79 of 10.1.2.3 (substituted to a pymodbus slave on
// 127.0.0.1), a second one coils 0..7 from bit 2 of byte 160; the write row writes holding
// registers 90..97 from byte 0 of the output area.
#include "ImageTestSupport.h"
#include "ModbusTestServer.h"
#include "core/shell/AppContext.h"
#include "core/signals/SignalFile.h"

#include <QList>
#include <QString>
#include <vector>

namespace marvex::test {

// What the slave holds for a signal (its registers as 4 hex digits each) and its value's text.
struct HeldValue {
    const char* type;
    const char* order;
    const char* registers;
    const char* text;
    double scale = 1;
    double offset = 0;
    int bit = -1;
};

// The values of the word-order vectors, then 16-bit values, a text, a scaled value and a bit.
inline const std::vector<HeldValue>& heldValues()
{
    static const std::vector<HeldValue> values{
        {"FLOAT32", "ABCD", "42F6 E979", "123.456"},
        {"FLOAT32", "CDAB", "E979 42F6", "123.456"},
        {"FLOAT32", "BADC", "F642 79E9", "123.456"},
        {"FLOAT32", "DCBA", "79E9 F642", "123.456"},
        {"INT32", "ABCD", "F8A4 32EB", "-123456789"},
        {"INT32", "CDAB", "32EB F8A4", "-123456789"},
        {"INT32", "BADC", "A4F8 EB32", "-123456789"},
        {"INT32", "DCBA", "EB32 A4F8", "-123456789"},
        {"UINT32", "ABCD", "B2D0 5E00", "3000000000"},
        {"UINT32", "CDAB", "5E00 B2D0", "3000000000"},
        {"UINT32", "BADC", "D0B2 005E", "3000000000"},
        {"UINT32", "DCBA", "005E D0B2", "3000000000"},
        {"FLOAT64", "ABCD", "54B2 49AD 2594 C37D", "1e+100"},
        {"FLOAT64", "CDAB", "C37D 2594 49AD 54B2", "1e+100"},
        {"FLOAT64", "BADC", "B254 AD49 9425 7DC3", "1e+100"},
        {"FLOAT64", "DCBA", "7DC3 9425 AD49 B254", "1e+100"},
        {"INT64", "ABCD", "EEDD EF0B 8216 7EEB", "-1234567890123456789"},
        {"INT64", "CDAB", "7EEB 8216 EF0B EEDD", "-1234567890123456789"},
        {"INT64", "BADC", "DDEE 0BEF 1682 EB7E", "-1234567890123456789"},
        {"INT64", "DCBA", "EB7E 1682 0BEF DDEE", "-1234567890123456789"},
        {"UINT64", "ABCD", "AB54 A98C EB1F 0AD2", "12345678901234567890"},
        {"UINT64", "CDAB", "0AD2 EB1F A98C AB54", "12345678901234567890"},
        {"UINT64", "BADC", "54AB 8CA9 1FEB D20A", "12345678901234567890"},
        {"UINT64", "DCBA", "D20A 1FEB 8CA9 54AB", "12345678901234567890"},
        {"INT16", "ABCD", "FFFE", "-2"},
        {"UINT16", "ABCD", "FDE8", "65000"},
        {"STRING(4)", "ABCD", "5055 4D50 2D30 3700", "PUMP-07"},
        {"INT16", "ABCD", "00D7", "11.5", 0.1, -10}, // 215 x 0.1 - 10
        {"BOOL", "ABCD", "0008", "true", 1, 0, 3},
    };
    return values;
}

inline QList<int> registersOf(const char* hex)
{
    QList<int> registers;
    for (const QString& word : QString::fromLatin1(hex).split(QLatin1Char(' ')))
        registers << word.toInt(nullptr, 16);
    return registers;
}

inline Row plantRow(Row row)
{
    return row.set("IP1", "10")
        .set("IP2", "1")
        .set("IP3", "2")
        .set("IP4", "3")
        .set("Port", "502")
        .set("PollTime", "50");
}

inline Signal plantSignal(const QString& name, SdoList list, int address, const char* type, const char* order)
{
    Signal s;
    s.name = name;
    s.list = list;
    s.slave = Ipv4Address::of({10, 1, 2, 3});
    s.address = address;
    s.type = *signalTypeOf(QString::fromLatin1(type));
    s.order = *wordOrderOf(QString::fromLatin1(order));
    return s;
}

struct SignalPlant {
    // The values of heldValues() from holding register 0 on, named V0, V1, ...; the coils 3
    // (true) and 4 (false) as C3 and C4; a signal of register 85, which no row reads; and the
    // write signals W_F32 (FLOAT32 CDAB at 90), W_I16 (INT16 at 92, scale 0.5), W_TXT
    // (STRING(2) at 93) and W_BIT (bit 12 of register 95).
    SignalPlant()
    {
        config.putParGen(parGenXml({{"Profi_NB_IN", "170"}, {"Profi_NB_OUT", "16"}}));
        config.putSdo(sdoXml(
            {plantRow(readRow().set("Address_Mod", "0").set("NPoint", "80")), plantRow(readRow()
                                                                                           .set("Type", "Coil Status")
                                                                                           .set("Address_Mod", "0")
                                                                                           .set("NPoint", "8")
                                                                                           .set("Address_Profi", "160")
                                                                                           .set("Bit", "2"))},
            {plantRow(writeRow().set("Address_Mod", "90").set("NPoint", "8").set("Address_Profi", "0"))}));
        int address = 0;
        for (std::size_t i = 0; i < heldValues().size(); ++i) {
            const HeldValue& v = heldValues()[i];
            Signal s = plantSignal(QStringLiteral("V%1").arg(i), SdoList::Read, address, v.type, v.order);
            s.scale = v.scale;
            s.offset = v.offset;
            if (v.bit >= 0)
                s.bit = v.bit;
            s.units = i == 0 ? QStringLiteral("°C") : QString();
            list.push_back(s);
            registers.emplace_back(address, registersOf(v.registers));
            address += int(registersOf(v.registers).size());
        }
        Signal c3 = plantSignal(QStringLiteral("C3"), SdoList::Read, 3, "BOOL", "ABCD");
        c3.table = ModbusTable::Coil;
        Signal c4 = c3;
        c4.name = QStringLiteral("C4");
        c4.address = 4;
        list.push_back(c3);
        list.push_back(c4);
        list.push_back(plantSignal(QStringLiteral("Unread"), SdoList::Read, 85, "UINT16", "ABCD"));
        list.push_back(plantSignal(QStringLiteral("W_F32"), SdoList::Write, 90, "FLOAT32", "CDAB"));
        Signal half = plantSignal(QStringLiteral("W_I16"), SdoList::Write, 92, "INT16", "ABCD");
        half.scale = 0.5;
        list.push_back(half);
        list.push_back(plantSignal(QStringLiteral("W_TXT"), SdoList::Write, 93, "STRING(2)", "ABCD"));
        Signal bit = plantSignal(QStringLiteral("W_BIT"), SdoList::Write, 95, "BOOL", "ABCD");
        bit.bit = 12;
        list.push_back(bit);
        EXPECT_TRUE(saveSignals(config.ws.ctx->configuration.signalsPath(), list));
    }
    // Puts the values into the slave's holding registers.
    void fill(PyModbusServer& server) const
    {
        for (const auto& [address, values] : registers)
            server.set("hr", address, values);
    }
    int indexOf(const QString& name) const
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return int(i);
        return -1;
    }

    ImageConfiguration config;
    SignalList list;
    std::vector<std::pair<int, QList<int>>> registers;
};

} // namespace marvex::test
