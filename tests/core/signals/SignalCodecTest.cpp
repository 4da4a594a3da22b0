// The one decoding and encoding of a signal's value.
#include "TestSupport.h"
#include "core/signals/SignalCodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace marvex::test {
namespace {

// A position in this array is also the column of Vector::held, and otherByteChoice does its
// arithmetic on that position. Reordering the entries therefore means reordering the columns of
// every vector and revisiting the XOR.
constexpr WordOrder kOrders[] = {WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA};

// QByteArray::fromHex skips whatever is not a hex digit without reporting it, so a mistyped digit
// in a literal shows up as a wrong length or shifted bytes, not as an error here.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text); // blanks between the registers are passed over
}

// The result of signalTypeOf is dereferenced without a check, so the name must be one that it
// knows, with the register count for a text, as in "STRING(4)". The defaults describe a value in
// holding registers, high byte and high register first.
SignalCoding coding(const char* type, WordOrder order = WordOrder::ABCD, int bit = 0,
                    ModbusTable table = ModbusTable::HoldingRegister)
{
    return {table, *signalTypeOf(QLatin1String(type)), order, bit};
}

// What a slave holds for known values in each word order, ABCD, CDAB, BADC, DCBA.
struct Vector {
    const char* type;
    // The alternative stored here counts as well as the number, because variants of different
    // alternatives never compare equal: signed types need std::int64_t, unsigned ones
    // std::uint64_t, floats double and texts QString.
    SignalValue value;
    // The bytes as hex, one column for each entry of kOrders in the same order.
    const char* held[4];
};

// In the FLOAT32 row the value is the bytes 42 F6 E9 79. CDAB exchanges the two registers, BADC
// the two bytes inside each register, and DCBA does both, which reverses the value completely. The
// value is written 123.456f because decoding yields the float widened to double, which differs
// from the double 123.456.
const Vector kVectors[] = {
    {"FLOAT32", 123.456f, {"42F6 E979", "E979 42F6", "F642 79E9", "79E9 F642"}},
    {"INT32", std::int64_t(-123456789), {"F8A4 32EB", "32EB F8A4", "A4F8 EB32", "EB32 A4F8"}},
    {"UINT32", std::uint64_t(3000000000), {"B2D0 5E00", "5E00 B2D0", "D0B2 005E", "005E D0B2"}},
    {"FLOAT64", 1e100, {"54B2 49AD 2594 C37D", "C37D 2594 49AD 54B2", "B254 AD49 9425 7DC3", "7DC3 9425 AD49 B254"}},
    {"INT64",
     std::int64_t(-1234567890123456789),
     {"EEDD EF0B 8216 7EEB", "7EEB 8216 EF0B EEDD", "DDEE 0BEF 1682 EB7E", "EB7E 1682 0BEF DDEE"}},
    {"UINT64",
     std::uint64_t(12345678901234567890ULL),
     {"AB54 A98C EB1F 0AD2", "0AD2 EB1F A98C AB54", "54AB 8CA9 1FEB D20A", "D20A 1FEB 8CA9 54AB"}},
    // 16-bit values have no word order.
    {"INT16", std::int64_t(-2), {"FFFE", "FFFE", "FFFE", "FFFE"}},
    {"UINT16", std::uint64_t(65000), {"FDE8", "FDE8", "FDE8", "FDE8"}},
    // A text keeps its registers in order; BADC and DCBA hold each register low byte first.
    {"STRING(4)",
     QStringLiteral("PUMP-07"),
     {"5055 4D50 2D30 3700", "5055 4D50 2D30 3700", "5550 504D 302D 0037", "5550 504D 302D 0037"}},
};

// The order with the other byte choice: what the area holds when a request swaps the bytes.
int otherByteChoice(int order)
{
    // Works on positions in kOrders, not on the enum: flipping bit 1 turns 0 into 2 and 1 into 3,
    // and back again, so the register order stays and only the byte order changes.
    return order ^ 2; // ABCD <-> BADC, CDAB <-> DCBA
}

// Runs each vector through both directions in each order, so decoding and encoding are checked
// against fixed bytes and not merely against each other. An error made alike in both would
// otherwise cancel out.
TEST(SignalCodec, EveryTypeInEveryWordOrderAndSwap)
{
    for (const Vector& v : kVectors) {
        for (int o = 0; o < 4; ++o) {
            const SignalCoding c = coding(v.type, kOrders[o]);
            const QByteArray held = hex(v.held[o]);
            const std::string what = std::string(v.type) + " " + wordOrderName(c.order);
            EXPECT_EQ(heldByteCount(c), held.size()) << what;
            // Two foreign bytes follow the value, as when the signal lies in a larger area:
            // decoding must take only its own heldByteCount bytes from the front and ignore the
            // rest.
            const Result<SignalValue> value = decodeSignal(held + hex("1234"), c, english());
            ASSERT_TRUE(value) << what << ": " << value.error().toStdString();
            EXPECT_EQ(*value, v.value) << what;
            const Result<QByteArray> bytes = encodeSignal(v.value, c, english());
            ASSERT_TRUE(bytes) << what << ": " << bytes.error().toStdString();
            EXPECT_EQ(bytes->toHex(), held.toHex()) << what;
            // With swap off the area holds the slave's bytes; with swap on those of the other
            // byte choice (16-bit values, which have none: their bytes exchanged, below).
            EXPECT_EQ(areaBytesOf(held, false), held) << what;
            const QByteArray swapped = areaBytesOf(held, true);
            // A single register has the same bytes in all four columns, so the table cannot supply
            // its swapped form: FFFE becomes FEFF, which stands in no column. The literal check
            // after the loops covers that case.
            if (held.size() > 2) {
                EXPECT_EQ(swapped.toHex(), hex(v.held[otherByteChoice(o)]).toHex()) << what;
            }
            // Swapping back must restore the slave's bytes for each size, the 16-bit values
            // included.
            EXPECT_EQ(heldBytesOf(swapped, true), held) << what;
        }
    }
    // Literal bytes here check the swap without going through the table or otherByteChoice.
    EXPECT_EQ(areaBytesOf(hex("42F6 E979"), true).toHex(), hex("F642 79E9").toHex());
    EXPECT_EQ(areaBytesOf(hex("FFFE"), true).toHex(), "feff");
    EXPECT_EQ(areaBytesOf(hex("5055 4D"), true).toHex(), "55504d" /* an odd byte stays */);
}

TEST(SignalCodec, EdgeValuesReadAndWriteBack)
{
    // NaN has no row in the table below, since it compares unequal even to itself and the equality
    // check would fail on a correct result. It is checked separately with std::isnan and by its
    // bytes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* type;
        SignalValue value;
        const char* held; // ABCD
        const char* text;
    } cases[] = {
        {"INT16", std::int64_t(-32768), "8000", "-32768"},
        {"INT16", std::int64_t(32767), "7FFF", "32767"},
        {"UINT16", std::uint64_t(0), "0000", "0"},
        {"INT64", std::numeric_limits<std::int64_t>::min(), "8000 0000 0000 0000", "-9223372036854775808"},
        {"UINT64", std::numeric_limits<std::uint64_t>::max(), "FFFF FFFF FFFF FFFF", "18446744073709551615"},
        {"FLOAT32", double(0.1f), "3DCC CCCD", "0.1"},
        {"FLOAT32", -inf, "FF80 0000", "-inf"},
        {"FLOAT64", 0.1, "3FB9 9999 9999 999A", "0.1"},
        {"FLOAT64", -0.0, "8000 0000 0000 0000", "-0"},
        {"STRING(2)", QStringLiteral("ABCD"), "4142 4344", "ABCD"},
        {"STRING(2)", QStringLiteral("A\u00e9"), "41E9 0000", "A\u00e9"},
    };
    for (const auto& c : cases) {
        const SignalCoding cod = coding(c.type);
        const Result<SignalValue> value = decodeSignal(hex(c.held), cod, english());
        ASSERT_TRUE(value) << c.type << " " << c.held;
        // For -0.0 this comparison would also accept +0.0; the sign is pinned down by the text
        // "-0" and by the encoded bytes 8000 0000 0000 0000.
        EXPECT_EQ(*value, c.value) << c.type << " " << c.held;
        // The text depends on the type as well as the value. The double that 0.1f widens to is
        // about 0.100000001490116, yet as a FLOAT32 it must read "0.1", the shortest text that
        // gives the same float.
        EXPECT_EQ(signalValueText(*value, cod.type), QString::fromUtf8(c.text)) << c.type;
        const Result<QByteArray> bytes = encodeSignal(c.value, cod, english());
        ASSERT_TRUE(bytes) << c.type << ": " << bytes.error().toStdString();
        EXPECT_EQ(bytes->toHex(), hex(c.held).toHex()) << c.type;
    }
    // FLOAT32 takes the nearest float; NaN is held and read as NaN, whatever its sign.
    EXPECT_EQ(encodeSignal(0.1, coding("FLOAT32"), english())->toHex(), "3dcccccd");
    // Encoding writes one quiet NaN pattern, whereas decoding below accepts another one, with the
    // sign bit set and a different payload.
    EXPECT_EQ(encodeSignal(nan, coding("FLOAT32"), english())->toHex(), "7fc00000");
    const Result<SignalValue> notANumber = decodeSignal(hex("FFC0 0001"), coding("FLOAT32"), english());
    ASSERT_TRUE(notANumber);
    EXPECT_TRUE(std::isnan(std::get<double>(*notANumber)));
    EXPECT_EQ(signalValueText(*notANumber, coding("FLOAT32").type), "nan");
    // An integer type takes any number that it holds exactly.
    EXPECT_EQ(encodeSignal(-2.0, coding("INT16"), english())->toHex(), "fffe");
    // The value 5 is 0000 0005 with the high register first, so CDAB puts the register holding 5
    // in front. It also shows that an unsigned value may go into a signed type when it fits.
    EXPECT_EQ(encodeSignal(std::uint64_t(5), coding("INT32", WordOrder::CDAB), english())->toHex(), "00050000");
    EXPECT_EQ(encodeSignal(true, coding("UINT16"), english())->toHex(), "0001");
}

TEST(SignalCodec, TextEndsAtTheFirstNul)
{
    const SignalCoding c = coding("STRING(3)");
    // The NUL is the high byte of the second register, so the text stops in the middle of the
    // registers and the bytes 43 44 45 after it are ignored.
    EXPECT_EQ(*decodeSignal(hex("4142 0043 4445"), c, english()), SignalValue(QStringLiteral("AB")));
    EXPECT_EQ(*decodeSignal(hex("0041 4243 4445"), c, english()), SignalValue(QString()));
    // The unused bytes are filled with zeros up to the full six, so nothing of a longer earlier
    // text would remain in the registers.
    EXPECT_EQ(encodeSignal(QStringLiteral("A"), c, english())->toHex(), "410000000000");
    EXPECT_EQ(encodeSignal(QString(), coding("STRING(3)", WordOrder::DCBA), english())->toHex(), "000000000000");
}

// Bits count from the lowest. In a register, held high byte first, bit 8 is the lowest bit of the
// first byte: FEFF has it clear, and setting it gives FFFF. The word order plays no part, as the
// DCBA row with bit 15 in 8000 shows. Coils and discrete inputs are held in single bytes, with
// bits 0 to 7.
TEST(SignalCodec, BoolIsOneBitAndChangesOnlyThatBit)
{
    const struct {
        SignalCoding coding;
        const char* held;
        bool value;
        const char* cleared; // held with the bit cleared (or set when it is clear)
    } cases[] = {
        {coding("BOOL", WordOrder::ABCD, 0), "0001", true, "0000"},
        {coding("BOOL", WordOrder::DCBA, 15), "8000", true, "0000"},
        {coding("BOOL", WordOrder::ABCD, 8), "FEFF", false, "FFFF"},
        {coding("BOOL", WordOrder::ABCD, 7), "0080", true, "0000"},
        {coding("BOOL", WordOrder::ABCD, 3, ModbusTable::Coil), "08", true, "00"},
        {coding("BOOL", WordOrder::ABCD, 0, ModbusTable::DiscreteInput), "FE", false, "FF"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.held) + " bit " + std::to_string(c.coding.bit);
        EXPECT_EQ(*decodeSignal(hex(c.held), c.coding, english()), SignalValue(c.value)) << what;
        // The last argument is what the area holds now; encoding changes the one bit in it and
        // returns the other bits as they were. The next check writes the value already there,
        // which must leave the bytes unchanged.
        EXPECT_EQ(encodeSignal(!c.value, c.coding, english(), hex(c.held))->toHex(), hex(c.cleared).toHex()) << what;
        EXPECT_EQ(encodeSignal(c.value, c.coding, english(), hex(c.held))->toHex(), hex(c.held).toHex()) << what;
    }
    // Without current bytes the other bits come out as zero: bit 9 alone is 0x0200.
    EXPECT_EQ(encodeSignal(true, coding("BOOL", WordOrder::ABCD, 9), english())->toHex(), "0200");
    EXPECT_EQ(encodeSignal(std::int64_t(1), coding("BOOL", WordOrder::ABCD, 1, ModbusTable::Coil), english())->toHex(),
              "02");
}

TEST(SignalCodec, RefusesWithTheReason)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The range rows sit one step beyond a limit, such as 32768 and -32769 for INT16.
    // 18446744073709551616.0 is exactly 2^64, one more than UINT64 holds. Among the doubles that
    // INT32 and UINT32 refuse, NaN is reported as not whole but infinity as out of range.
    const struct {
        SignalCoding coding;
        SignalValue value; // encoded; decoded from `held` when held is set
        // Also chooses the direction: nullptr means that encoding must fail, anything else, the
        // empty text included, that decoding must.
        const char* held;
        const char* reason;
    } cases[] = {
        {coding("FLOAT32"), {}, "42F6", "FLOAT32 takes 4 bytes from the signal's address; 2 are there"},
        {coding("STRING(4)"), {}, "5055 4D50 2D30", "STRING(4) takes 8 bytes from the signal's address; 6 are there"},
        {coding("BOOL"), {}, "", "BOOL takes 2 bytes from the signal's address; 0 are there"},
        {coding("BOOL", WordOrder::ABCD, 16), {}, "0000", "bit 16 lies outside the bits 0 to 15"},
        {coding("BOOL", WordOrder::ABCD, 8, ModbusTable::Coil), {}, "00", "bit 8 lies outside the bits 0 to 7"},
        {coding("INT16", WordOrder::ABCD, 0, ModbusTable::Coil),
         {},
         "0000",
         "INT16 cannot lie in a coil or discrete input: they hold one bit each, a BOOL"},
        {coding("INT16"), std::int64_t(32768), nullptr, "32768 is outside what INT16 holds: -32768 to 32767"},
        {coding("INT16"), std::int64_t(-32769), nullptr, "-32769 is outside what INT16 holds: -32768 to 32767"},
        {coding("UINT16"), std::int64_t(-1), nullptr, "-1 is outside what UINT16 holds: 0 to 65535"},
        {coding("INT64"), std::numeric_limits<std::uint64_t>::max(), nullptr,
         "18446744073709551615 is outside what INT64 holds: -9223372036854775808 to 9223372036854775807"},
        {coding("UINT64"), 18446744073709551616.0, nullptr,
         "18446744073709551616 is outside what UINT64 holds: 0 to 18446744073709551615"},
        {coding("INT32"), 1.5, nullptr, "1.5 is not a whole number, and INT32 holds whole numbers only"},
        {coding("INT32"), nan, nullptr, "nan is not a whole number, and INT32 holds whole numbers only"},
        {coding("UINT32"), std::numeric_limits<double>::infinity(), nullptr,
         "inf is outside what UINT32 holds: 0 to 4294967295"},
        {coding("FLOAT32"), 1e39, nullptr, "1e+39 is outside what FLOAT32 holds: -3.4028235e+38 to 3.4028235e+38"},
        {coding("BOOL"), std::int64_t(2), nullptr, "BOOL holds false or true (0 or 1): 2 is neither"},
        {coding("STRING(2)"), QStringLiteral("HELLO"), nullptr,
         "\"HELLO\" has 5 characters: STRING(2) holds at most 4, two a register"},
        {coding("STRING(2)"), QStringLiteral("A\u20ac"), nullptr,
         "\"A\u20ac\": \"\u20ac\" is not a character of one byte (U+0000 to U+00FF)"},
        {coding("STRING(2)"), std::int64_t(7), nullptr, "STRING(2) holds a text: 7 is a number"},
        {coding("INT16"), QStringLiteral("7"), nullptr, "INT16 holds a number: \"7\" is a text"},
    };
    for (const auto& c : cases) {
        // Both directions run for each row, but only the one chosen by held is judged; the other
        // works on a default value or on no bytes, and its result is dropped.
        const Result<QByteArray> encoded = encodeSignal(c.value, c.coding, english());
        const Result<SignalValue> decoded = decodeSignal(hex(c.held ? c.held : ""), c.coding, english());
        // A call that succeeds where it should refuse gives an empty error here, which then
        // differs from the expected reason, so the row fails instead of passing unnoticed.
        const QString error =
            c.held ? (decoded ? QString() : decoded.error()) : (encoded ? QString() : encoded.error());
        EXPECT_EQ(error.toStdString(), c.reason);
    }
    // Kept out of the table because its reasons are C strings: the message repeats the text with
    // its NUL, and a comparison with a C string would end there.
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    EXPECT_EQ(encodeSignal(nul, coding("STRING(2)"), english()).error(),
              QStringLiteral("\"%1\" holds a NUL character, where a text held in registers ends").arg(nul));
}

TEST(SignalCodec, EngineeringValueAndBack)
{
    // The engineering value is raw * scale + offset: -3 * 0.5 + 10 = 8.5. A bool counts as 0 or 1,
    // so true with scale 2 and offset 1 gives 3.
    const Result<double> eng = engineeringValue(std::int64_t(-3), 0.5, 10, english());
    ASSERT_TRUE(eng);
    EXPECT_EQ(*eng, 8.5);
    EXPECT_EQ(*engineeringValue(true, 2, 1, english()), 3);
    EXPECT_EQ(*engineeringValue(std::uint64_t(65535), 1, 0, english()), 65535);
    const struct {
        const char* type;
        double value;
        // The raw value is (value - offset) / scale, rounded to a whole number for the integer
        // types: (11.25 - 10) / 0.5 = 2.5 becomes 3. FLOAT32 takes the nearest float instead. The
        // FLOAT64 row repeats the calculation because 10.05 - 10 is not exactly 0.05 in doubles.
        SignalValue raw; // scale 0.5, offset 10
    } back[] = {
        {"INT16", 11.25, std::int64_t(3)},  // 2.5: halves away from zero
        {"INT16", 8.75, std::int64_t(-3)},  // -2.5
        {"UINT16", 10.2, std::uint64_t(0)}, // 0.4
        {"BOOL", 10.5, true},
        {"FLOAT32", 71.728, double(123.456f)},
        {"FLOAT64", 10.05, (10.05 - 10) / 0.5},
    };
    for (const auto& c : back) {
        // Scale and offset are fixed here for all the rows; changing them means working out each
        // expected raw value again.
        const Result<SignalValue> raw =
            rawOfEngineering(c.value, *signalTypeOf(QLatin1String(c.type)), 0.5, 10, english());
        ASSERT_TRUE(raw) << c.type << ": " << raw.error().toStdString();
        EXPECT_EQ(*raw, c.raw) << c.type << " " << c.value;
    }
    // The calls run while the array is being filled, since each needs its own scale and offset.
    // The range is judged on the raw value: 9 gives (9 - 10) / 0.5 = -2, which UINT16 cannot hold,
    // and 11.5 gives 3, which is no BOOL.
    const struct {
        Result<SignalValue> raw;
        const char* reason;
    } refused[] = {
        {rawOfEngineering(9, *signalTypeOf("UINT16"), 0.5, 10, english()),
         "-2 is outside what UINT16 holds: 0 to 65535"},
        {rawOfEngineering(11.5, *signalTypeOf("BOOL"), 0.5, 10, english()),
         "BOOL holds false or true (0 or 1): 3 is neither"},
        {rawOfEngineering(1e300, *signalTypeOf("FLOAT32"), 1, 0, english()),
         "1e+300 is outside what FLOAT32 holds: -3.4028235e+38 to 3.4028235e+38"},
        {rawOfEngineering(1, *signalTypeOf("INT16"), 0, 0, english()),
         "a scale of 0 is refused: the scale is a finite number other than 0"},
        {rawOfEngineering(1, *signalTypeOf("STRING(2)"), 1, 0, english()),
         "STRING(2) holds a text, which has no engineering value"},
    };
    for (const auto& r : refused) {
        // Must stop the test on a success, because the next line asks for an error that a
        // successful result does not have.
        ASSERT_FALSE(r.raw) << r.reason;
        EXPECT_EQ(r.raw.error().toStdString(), r.reason);
    }
    EXPECT_EQ(engineeringValue(std::int64_t(1), 0, 0, english()).error(),
              "a scale of 0 is refused: the scale is a finite number other than 0");
    EXPECT_EQ(engineeringValue(std::int64_t(1), 1, std::numeric_limits<double>::infinity(), english()).error(),
              "an offset of inf is refused: the offset is a finite number");
    // The reason says STRING without a register count because engineeringValue receives only the
    // value, not the signal's type; rawOfEngineering is given the type and names STRING(2).
    EXPECT_EQ(engineeringValue(QStringLiteral("AB"), 1, 0, english()).error(),
              "STRING holds a text, which has no engineering value");
}

} // namespace
} // namespace marvex::test
