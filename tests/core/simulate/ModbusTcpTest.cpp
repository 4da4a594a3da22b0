// The Modbus TCP frames the simulator sends, byte for byte, and the check of an answer's PDU
// against its request, without a socket.
#include "TestSupport.h"
#include "core/simulate/ModbusTcp.h"
#include "core/simulate/SimulatorTexts.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Pins both directions of the protocol code with tables of hex text. A request is described by a
// ModbusAsk, which modbusRequestFrame turns into a whole frame; readModbusAnswer takes the same
// kind of ask with a bare PDU, without the frame header, and sorts it into values, an exception or
// a malformed answer. Faults are compared through their English texts, so a change of wording
// fails here as well as a change of the check.
ModbusAsk ask(int function, int address, int points, QList<quint16> values = {}, int unit = 1)
{
    ModbusAsk a;
    a.function = function;
    a.address = address;
    a.points = points;
    a.unit = unit;
    a.values = std::move(values);
    return a;
}

TEST(ModbusTcp, RequestFramesOfEveryFunction)
{
    // The length field counts the unit and the PDU. Ten coils go out lowest bit first: 1 0 1 1 0 0
    // 0 0 gives 0d and the remaining 1 1 gives 03, so the length is 1 + 6 + 2 = 9. A single coil
    // is sent as ff 00 for 1 and 00 00 for 0.
    const struct {
        ModbusAsk ask;
        const char* frame;
    } cases[] = {
        {ask(1, 0, 10), "00 07 00 00 00 06 01 01 00 00 00 0a"},
        {ask(2, 7, 3, {}, 2), "00 07 00 00 00 06 02 02 00 07 00 03"},
        {ask(3, 0x1234, 125), "00 07 00 00 00 06 01 03 12 34 00 7d"},
        {ask(4, 65535, 1), "00 07 00 00 00 06 01 04 ff ff 00 01"},
        {ask(5, 20, 1, {1}), "00 07 00 00 00 06 01 05 00 14 ff 00"},
        {ask(5, 20, 1, {0}), "00 07 00 00 00 06 01 05 00 14 00 00"},
        {ask(6, 30, 1, {0xA55A}), "00 07 00 00 00 06 01 06 00 1e a5 5a"},
        {ask(15, 40, 10, {1, 0, 1, 1, 0, 0, 0, 0, 1, 1}), "00 07 00 00 00 09 01 0f 00 28 00 0a 02 0d 03"},
        {ask(16, 50, 2, {0x0102, 0xFFFF}), "00 07 00 00 00 0b 01 10 00 32 00 02 04 01 02 ff ff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modbusRequestFrame(7, c.ask).toHex(' '), QByteArray(c.frame)) << c.ask.function;
}

TEST(ModbusTcp, AnAnswerIsTakenOnlyWhenEveryPartFitsItsRequest)
{
    using Kind = ModbusAnswer::Kind;
    // Bits are read lowest first: 49 02 gives 1 0 0 1 0 0 1 0, then 0 1. With 06 as second byte an
    // eleventh bit is set, which must be refused, not dropped. An exception is the asked function
    // code plus 0x80, so 83 answers function 3 but 84 does not.
    const struct {
        ModbusAsk ask;
        const char* pdu;
        Kind kind;
        const char* fault; // or the values, blank-separated
    } cases[] = {
        {ask(1, 0, 10), "01 02 49 02", Kind::Values, "1 0 0 1 0 0 1 0 0 1"},
        {ask(1, 0, 10), "01 02 49 06", Kind::Malformed, "bits are set past the 10 points asked"},
        {ask(1, 0, 8), "01 01 ff", Kind::Values, "1 1 1 1 1 1 1 1"},
        {ask(1, 0, 10), "01 03 49 02 00", Kind::Malformed, "byte count 3 where 10 points take 2"},
        {ask(3, 0, 2), "03 04 03 e8 03 e9", Kind::Values, "1000 1001"},
        {ask(3, 0, 2), "03 06 03 e8 03 e9 00 00", Kind::Malformed, "3 values for 2 points"},
        {ask(3, 0, 2), "03 05 03 e8 03 e9", Kind::Malformed, "byte count 5 with 4 bytes of data"},
        {ask(3, 0, 2), "03", Kind::Malformed, "1 byte where an answer of function code 3 has 2"},
        {ask(3, 0, 2), "04 04 03 e8 03 e9", Kind::Malformed, "function code 4 instead of 3"},
        {ask(3, 0, 2), "83 02", Kind::Exception, "2"},
        {ask(3, 0, 2), "84 02", Kind::Malformed, "function code 132 instead of 3"},
        {ask(3, 0, 2), "83 02 00", Kind::Malformed, "3 bytes where an answer of function code 131 has 2"},
        {ask(5, 20, 1, {1}), "05 00 14 ff 00", Kind::Values, ""},
        {ask(5, 20, 1, {1}), "05 00 14 00 00", Kind::Malformed,
         "the answer confirms address 20 and 0 instead of 20 and 65280"},
        {ask(16, 50, 2, {1, 2}), "10 00 32 00 02", Kind::Values, ""},
        {ask(16, 50, 2, {1, 2}), "10 00 33 00 02", Kind::Malformed,
         "the answer confirms address 51 and 2 instead of 50 and 2"},
        {ask(16, 50, 2, {1, 2}), "10 00 32 00 02 00", Kind::Malformed,
         "6 bytes where an answer of function code 16 has 5"},
    };
    const SimSetup noRequests;
    const SimulatorTexts texts(english(), noRequests);
    for (const auto& c : cases) {
        const QByteArray pdu = QByteArray::fromHex(c.pdu);
        const ModbusAnswer a = readModbusAnswer(c.ask, pdu);
        SCOPED_TRACE(c.pdu);
        // Stops at the first wrong kind, because the kind decides how the last column is read
        // below.
        ASSERT_EQ(a.kind, c.kind) << texts.faultText(a.fault).toStdString();
        if (c.kind == Kind::Malformed) {
            EXPECT_EQ(texts.faultText(a.fault), QLatin1String(c.fault));
        } else if (c.kind == Kind::Exception) {
            EXPECT_EQ(a.exception, QByteArray(c.fault).toInt());
        } else {
            QStringList values;
            for (quint16 v : a.values)
                values << QString::number(v);
            // A confirmed write carries no values, so its joined text is empty, as in the table.
            EXPECT_EQ(values.join(' '), QLatin1String(c.fault));
        }
    }
}

// For function 43 the ask's address carries the read device id code and its points the first
// object wanted.
TEST(ModbusTcp, DeviceIdentificationFramesAndAnswers)
{
    // Read device id code 2 from object 3, unit 5.
    EXPECT_EQ(modbusRequestFrame(7, ask(43, 2, 3, {}, 5)).toHex(' '), QByteArray("00 07 00 00 00 05 05 2b 0e 02 03"));

    using Kind = ModbusAnswer::Kind;
    // After the code come the conformity level, the more-follows flag, the next object and the
    // object count. In the second row ff 02 01 means more follows from object 2, with one object
    // here; a flag of 00 gives -1. The byte count in a fault is the object's count or the flag: 1
    // object whose length 5 overruns its data, 1 object with a byte left over, or a flag of 7.
    const struct {
        const char* pdu;
        Kind kind;
        const char* objects; // id=text each, then the next object; or the fault
    } cases[] = {
        {"2b 0e 01 01 00 00 02 00 03 41 43 4d 01 02 58 31", Kind::Values, "0=ACM 1=X1 next -1"},
        {"2b 0e 01 01 ff 02 01 00 03 41 43 4d", Kind::Values, "0=ACM next 2"},
        {"2b 0e 01 01 00 00 00", Kind::Values, "next -1"},
        {"ab 02", Kind::Exception, ""},
        {"2b 0e 02 01 00 00 00", Kind::Malformed, "the answer confirms address 14 and 2 instead of 14 and 1"},
        {"2b 0d 01 01 00 00 00", Kind::Malformed, "the answer confirms address 13 and 1 instead of 14 and 1"},
        {"2b 0e 01 01 00 00 01 00 05 41", Kind::Malformed, "byte count 1 with 3 bytes of data"},
        {"2b 0e 01 01 00 00 01 00 01 41 42", Kind::Malformed, "byte count 1 with 4 bytes of data"},
        {"2b 0e 01 01 07 00 00", Kind::Malformed, "byte count 7 with 0 bytes of data"},
        {"2b 0e 01", Kind::Malformed, "3 bytes where an answer of function code 43 has 7"},
    };
    const SimSetup noRequests;
    const SimulatorTexts texts(english(), noRequests);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pdu);
        const ModbusAnswer a = readModbusAnswer(ask(43, 1, 0), QByteArray::fromHex(c.pdu));
        ASSERT_EQ(a.kind, c.kind) << texts.faultText(a.fault).toStdString();
        // The exception row has only its kind checked.
        if (c.kind == Kind::Malformed) {
            EXPECT_EQ(texts.faultText(a.fault), QLatin1String(c.objects));
        } else if (c.kind == Kind::Values) {
            QStringList objects;
            for (const ModbusDeviceObject& o : a.objects)
                objects << QString::number(o.id) + '=' + QString::fromLatin1(o.value);
            objects << "next " + QString::number(a.nextObject);
            EXPECT_EQ(objects.join(' '), QLatin1String(c.objects));
        }
    }
}

} // namespace
} // namespace marvex::test
