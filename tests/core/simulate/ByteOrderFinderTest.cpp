// The byte-order finder: bytes of the input area as each type in each word order, the
// selections it refuses, and the signal a reading stands for, added to signals.xml.
#include "ImageTestSupport.h"
#include "core/access/Configuration.h"
#include "core/lang/MessageTable.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"
#include "core/simulate/ByteOrderFinder.h"
#include "core/simulate/SimulatorTexts.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Four holding registers from 100 at bytes 0..7; two input registers from 200 at bytes 8..11,
// swapped; coils at bytes 12 and 13; nothing reads bytes 14..23.
struct Finder : ::testing::Test {
    // A constructor cannot use ASSERT_TRUE, which returns from the function on failure, so the
    // setup is checked with EXPECT_TRUE and copied only if it was read. The configuration files
    // have to be written before simSetupOf reads them.
    Finder()
    {
        config.putParGen(parGenXml({{"Profi_NB_IN", "24"}}));
        config.putSdo(sdoXml({readRow().set("Address_Mod", "100").set("NPoint", "4").set("Mnemonic", "BOILER"),
                              readRow()
                                  .set("Type", "Input Register")
                                  .set("Address_Mod", "200")
                                  .set("NPoint", "2")
                                  .set("Address_Profi", "8")
                                  .set("Swap", "Y"),
                              readRow().set("Type", "Coil Status").set("NPoint", "10").set("Address_Profi", "12")},
                             {}));
        Expected<SimSetup, Error> read = simSetupOf(configuration(), english());
        EXPECT_TRUE(read) << read.error().text.toStdString();
        if (read)
            setup = *read;
    }
    const ActiveConfiguration& configuration() const { return config.ws.ctx->configuration; }
    // Takes the run as it is, without finderSelectionOf, so a caller passes the first byte and a
    // count it has already worked out.
    Result<FinderCarrier> carrierOf(int first, int count) const
    {
        return finderCarrierOf(setup, {first, count}, SimulatorTexts(english(), setup), english());
    }
    // The table of the bytes held put at the selection's first byte.
    FinderTable tableOf(const FinderCarrier& carrier, const QByteArray& area) const
    {
        // The whole input area is built, zero outside the selection, because finderTable finds the
        // bytes by their place in the area. The bytes given are in area order: for a swapped
        // request the caller swaps them first.
        QByteArray input(setup.inputBytes, '\0');
        input.replace(carrier.selection.first, area.size(), area);
        return finderTable(setup, carrier, input, english());
    }

    // The files on disk belong to config, while setup is a copy read once in the constructor.
    // Writing new lists through config later leaves setup as it was, which the refusal test relies
    // on.
    ImageConfiguration config;
    SimSetup setup;
};

// A type that is not in kFinderTypes gets the last row, which is where the tests look for String.
int rowOf(DataType type)
{
    const auto at = std::find(kFinderTypes.begin(), kFinderTypes.end(), type);
    return at == kFinderTypes.end() ? kFinderRows - 1 : int(at - kFinderTypes.begin());
}
// There is no fallback column, so the order passed must be one of kFinderOrders.
int columnOf(WordOrder order)
{
    return int(std::find(kFinderOrders.begin(), kFinderOrders.end(), order) - kFinderOrders.begin());
}

// What a slave holds for known values in each word order.
struct Vector {
    DataType type;
    WordOrder order;
    // The bytes in register order as the slave sends them, high byte of each register first,
    // before any Swap.
    const char* held;
    // The exact text of the cell, with the quotation marks that a String is shown in.
    const char* text;
};
// ABCD is the plain order: 123.456 is 42F6E979, held as 42 F6 E9 79. CDAB reverses the registers
// (E9 79 42 F6), BADC the two bytes within each register (F6 42 79 E9), and DCBA does both (79 E9
// F6 42). With four registers CDAB reverses all four, so 54B2 49AD 2594 C37D becomes C37D 2594
// 49AD 54B2. The 16-bit types appear in ABCD only, and text in ABCD and BADC.
constexpr Vector kVectors[] = {
    {DataType::Float32, WordOrder::ABCD, "42 F6 E9 79", "123.456"},
    {DataType::Float32, WordOrder::CDAB, "E9 79 42 F6", "123.456"},
    {DataType::Float32, WordOrder::BADC, "F6 42 79 E9", "123.456"},
    {DataType::Float32, WordOrder::DCBA, "79 E9 F6 42", "123.456"},
    {DataType::Int32, WordOrder::ABCD, "F8 A4 32 EB", "-123456789"},
    {DataType::Int32, WordOrder::CDAB, "32 EB F8 A4", "-123456789"},
    {DataType::Int32, WordOrder::BADC, "A4 F8 EB 32", "-123456789"},
    {DataType::Int32, WordOrder::DCBA, "EB 32 A4 F8", "-123456789"},
    {DataType::UInt32, WordOrder::ABCD, "B2 D0 5E 00", "3000000000"},
    {DataType::UInt32, WordOrder::CDAB, "5E 00 B2 D0", "3000000000"},
    {DataType::UInt32, WordOrder::BADC, "D0 B2 00 5E", "3000000000"},
    {DataType::UInt32, WordOrder::DCBA, "00 5E D0 B2", "3000000000"},
    {DataType::Float64, WordOrder::ABCD, "54 B2 49 AD 25 94 C3 7D", "1e+100"},
    {DataType::Float64, WordOrder::CDAB, "C3 7D 25 94 49 AD 54 B2", "1e+100"},
    {DataType::Float64, WordOrder::BADC, "B2 54 AD 49 94 25 7D C3", "1e+100"},
    {DataType::Float64, WordOrder::DCBA, "7D C3 94 25 AD 49 B2 54", "1e+100"},
    {DataType::Int64, WordOrder::ABCD, "EE DD EF 0B 82 16 7E EB", "-1234567890123456789"},
    {DataType::Int64, WordOrder::CDAB, "7E EB 82 16 EF 0B EE DD", "-1234567890123456789"},
    {DataType::Int64, WordOrder::BADC, "DD EE 0B EF 16 82 EB 7E", "-1234567890123456789"},
    {DataType::Int64, WordOrder::DCBA, "EB 7E 16 82 0B EF DD EE", "-1234567890123456789"},
    {DataType::Int16, WordOrder::ABCD, "FF FE", "-2"},
    {DataType::UInt16, WordOrder::ABCD, "FD E8", "65000"},
    {DataType::String, WordOrder::ABCD, "50 55 4D 50 2D 30 37 00", "\"PUMP-07\""},
    {DataType::String, WordOrder::BADC, "55 50 50 4D 30 2D 00 37", "\"PUMP-07\""},
};

// Each vector is laid at byte 0, in the first request, which has no Swap. Area bytes and held
// bytes are therefore the same, and the longest vectors, of 8 bytes, fill its four registers
// exactly.
TEST_F(Finder, ShowsAKnownValueInTheCellOfItsTypeAndOrder)
{
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.held);
        const QByteArray held = hexBytes(v.held);
        const Result<FinderCarrier> carrier = carrierOf(0, int(held.size()));
        ASSERT_TRUE(carrier) << carrier.error().toStdString();
        const FinderTable table = tableOf(*carrier, held);
        EXPECT_EQ(table.held, held);
        // Only the cell of the vector's own type and order is checked; the same bytes give other
        // values in the other cells.
        const FinderCell& cell = table.cells[std::size_t(rowOf(v.type))][std::size_t(columnOf(v.order))];
        EXPECT_EQ(cell.state, FinderCell::State::Value);
        EXPECT_EQ(cell.text, QLatin1String(v.text));
        EXPECT_EQ(cell.type.type, v.type);
        EXPECT_EQ(cell.order, v.order);
    }
}

TEST_F(Finder, ReadsTheBytesOfASwappedRequestAsTheSlaveHoldsThem)
{
    // The FLOAT32 123.456 in CDAB of input registers 200 and 201, as the swapped request lays it
    // into bytes 8..11.
    const Result<FinderCarrier> carrier = carrierOf(8, 4);
    ASSERT_TRUE(carrier) << carrier.error().toStdString();
    // Requests are counted from 0 here, so 1 is the second row of the read list.
    EXPECT_EQ(carrier->request, 1);
    EXPECT_EQ(carrier->address, 200);
    EXPECT_EQ(carrier->registers, 2);
    // Swap puts the low byte of each register first, so E9 79 42 F6 lies in the area as 79 E9 F6
    // 42. The table has to undo this: read as they lie, these bytes would show 123.456 under DCBA
    // instead of CDAB.
    const FinderTable table = tableOf(*carrier, areaBytesOf(hexBytes("E9 79 42 F6"), true));
    EXPECT_EQ(table.held, hexBytes("E9 79 42 F6"));
    EXPECT_EQ(table.cells[std::size_t(rowOf(DataType::Float32))][std::size_t(columnOf(WordOrder::CDAB))].text,
              QStringLiteral("123.456"));
}

TEST_F(Finder, MarksWhatDoesNotFitAndTheOrdersThatChangeNothing)
{
    // Registers 101 and 102: a float that is no number in CDAB, the 64-bit types too long.
    const Result<FinderCarrier> carrier = carrierOf(2, 4);
    ASSERT_TRUE(carrier) << carrier.error().toStdString();
    // The request starts at byte 0 with register 100, and byte 2 is one register further: 100 + 2
    // / 2 = 101.
    EXPECT_EQ(carrier->address, 101);
    const FinderTable table = tableOf(*carrier, hexBytes("00 00 7F C0"));
    using State = FinderCell::State;
    const auto cell = [&](DataType type, WordOrder order) {
        return table.cells[std::size_t(rowOf(type))][std::size_t(columnOf(order))];
    };
    // CDAB puts 7F C0 in front, giving 7FC00000, a NaN.
    EXPECT_EQ(cell(DataType::Float32, WordOrder::CDAB).text, QStringLiteral("nan"));
    // In plain order the bytes are 00007FC0, a denormal float: 32704 x 2^-149, about 4.5828e-41.
    EXPECT_EQ(cell(DataType::Float32, WordOrder::ABCD).text, QStringLiteral("4.5828e-41"));
    // These types need 8 bytes and the selection has 4. The cell then holds a dash, not an empty
    // text, which sets it apart from an order that does not apply.
    for (const DataType type : {DataType::Int64, DataType::Float64})
        for (const WordOrder order : kFinderOrders) {
            EXPECT_EQ(cell(type, order).state, State::DoesNotFit);
            EXPECT_EQ(cell(type, order).text, QStringLiteral("\u2014"));
        }
    // A 16-bit value fills one register, so it is offered in ABCD only. BADC is left out as well,
    // though it would exchange the two bytes.
    for (const WordOrder order : {WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA}) {
        EXPECT_EQ(cell(DataType::Int16, order).state, State::OrderDoesNotApply);
        EXPECT_TRUE(cell(DataType::UInt16, order).text.isEmpty());
    }
    // The text of two registers, its control characters shown as dots, read high byte first
    // and low byte first.
    EXPECT_EQ(cell(DataType::String, WordOrder::ABCD).text, QStringLiteral("\"\""));
    // The length of a String counts registers, not characters: 4 bytes make a length of 2.
    EXPECT_EQ(cell(DataType::String, WordOrder::ABCD).type, (SignalType{DataType::String, 2}));
    // For text only the order of the bytes within a register is in question; the registers keep
    // their sequence, so CDAB has no value.
    EXPECT_EQ(cell(DataType::String, WordOrder::CDAB).state, State::OrderDoesNotApply);
    const FinderTable text = tableOf(*carrier, hexBytes("41 01 42 43"));
    // The control character 01 between A and B is shown as a middle dot, so each byte still takes
    // one place.
    EXPECT_EQ(text.cells[kFinderRows - 1][std::size_t(columnOf(WordOrder::ABCD))].text,
              QStringLiteral("\"A\u00B7BC\""));
    // With the bytes of each register exchanged, 41 01 42 43 reads 01 41 43 42. The escape takes
    // exactly four hex digits, so the letters ACB after it are text of their own.
    EXPECT_EQ(text.cells[kFinderRows - 1][std::size_t(columnOf(WordOrder::BADC))].text,
              QStringLiteral("\"\u00B7ACB\""));
}

TEST_F(Finder, RefusesSelectionsItCannotRead)
{
    // requestName counts from 0, so index 0 names the first row of the read list.
    const QString row1 = SimulatorTexts(english(), setup).requestName(0);
    const QString row2 = SimulatorTexts(english(), setup).requestName(1);
    const QString row3 = SimulatorTexts(english(), setup).requestName(2);
    const MessageTable& m = english();
    // The numbers in the messages follow from the fixture. Bytes 0 to 2 are reported as first,
    // last and count: 0, 2, 3. Byte 1 is the second half of the register that starts at byte 0.
    // Bytes 6 to 9 take the last register of row 1 and the first of row 2, so both rows are named.
    // The run from 22 goes past the 24 bytes of the area and is refused like other bytes that no
    // request reads.
    const struct {
        std::vector<int> bytes;
        QString refusal;
    } cases[] = {
        {{}, m.msg(Msg::FinderPrompt)},
        {{0, 2}, m.msg(Msg::FinderNotInRow)},
        {{3}, m.msg(Msg::FinderOneByte).arg(3)},
        {{2, 0, 1}, m.msg(Msg::FinderOddCount).arg(0).arg(2).arg(3)},
        {{1, 2}, m.msg(Msg::FinderMidRegister).arg(1).arg(row1).arg(0)},
        {{6, 7, 8, 9}, m.msg(Msg::FinderSeveral).arg(6).arg(9).arg(row1 + QStringLiteral("; ") + row2)},
        {{12, 13}, m.msg(Msg::FinderBits).arg(12).arg(row3)},
        {{14, 15}, m.msg(Msg::FinderNoRequest).arg(14)},
        {{22, 23, 24, 25}, m.msg(Msg::FinderNoRequest).arg(22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        // Runs the two steps in the order a selection needs them. finderSelectionOf sees the byte
        // numbers alone, so a refusal that names a request has to come from the second step. The
        // return type is written out so that both returns give the same type.
        Result<FinderCarrier> carrier = [&]() -> Result<FinderCarrier> {
            const Result<FinderSelection> selection = finderSelectionOf(c.bytes, m);
            if (!selection)
                return fail(selection.error());
            return carrierOf(selection->first, selection->count);
        }();
        ASSERT_FALSE(carrier);
        // The whole text is compared, so a refusal with the right message but a wrong byte or row
        // fails too.
        EXPECT_EQ(carrier.error(), c.refusal);
    }
    // Bytes selected in any order and more than once are one run.
    const Result<FinderSelection> run = finderSelectionOf({5, 3, 4, 4, 2}, m);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->first, 2);
    // Five numbers were given, but 4 is there twice: the run is 2, 3, 4, 5.
    EXPECT_EQ(run->count, 4);
}

TEST_F(Finder, MakesTheSignalOfACellAndAddsItToTheConfiguration)
{
    const Result<FinderCarrier> carrier = carrierOf(8, 4);
    ASSERT_TRUE(carrier);
    // This row has no mnemonic, so the name is made from the kind of register and the address.
    EXPECT_EQ(proposedSignalName(setup, *carrier), QStringLiteral("IR200"));
    // Row 1 has the mnemonic BOILER. Bytes 2 and 3 are its second register, so the address added
    // is 101, that of the selection and not of the request.
    EXPECT_EQ(proposedSignalName(setup, *carrierOf(2, 2)), QStringLiteral("BOILER_101"));
    // The bytes can be zero because the signal takes the cell's type and order, not its value.
    const FinderTable table = tableOf(*carrier, QByteArray(4, '\0'));
    const FinderCell& cell = table.cells[std::size_t(rowOf(DataType::Float32))][std::size_t(columnOf(WordOrder::CDAB))];
    const Result<Signal> made = finderSignal(setup, *carrier, cell, QStringLiteral("Flow"), english());
    ASSERT_TRUE(made) << made.error().toStdString();
    Signal expected;
    expected.name = QStringLiteral("Flow");
    expected.list = SdoList::Read;
    // The fixture's rows set no slave, port or unit of their own, so these are the values readRow
    // leaves in place.
    expected.slave = Ipv4Address::of({10, 1, 2, 3});
    expected.port = 502;
    expected.unit = 1;
    expected.table = ModbusTable::InputRegister;
    expected.address = 200;
    expected.type = SignalType{DataType::Float32};
    expected.order = WordOrder::CDAB;
    // The comparison covers the fields not set above as well, so the signal made must leave them
    // at Signal's defaults.
    EXPECT_EQ(*made, expected);

    // Added after the signals the file holds; the configuration's check sees it carried at
    // the selected bytes.
    Signal before = expected;
    // This signal has the same address as the new one, with another name, type and order. Signals
    // may share registers; only the name has to differ.
    before.name = QStringLiteral("Level");
    before.type = SignalType{DataType::UInt16};
    before.order = WordOrder::ABCD;
    ASSERT_TRUE(saveSignals(configuration().signalsPath(), {before}));
    const Result<> added = addSignal(configuration(), *made, english());
    ASSERT_TRUE(added) << added.error().toStdString();
    const Expected<SignalList, Error> file = loadSignals(configuration().signalsPath(), english());
    ASSERT_TRUE(file);
    // The order counts: the new signal comes last and the earlier one is kept unchanged.
    EXPECT_EQ(*file, (SignalList{before, expected}));
    // Lists and signals are read afresh from the files, so this checks what was written and not
    // the objects in memory. A signal that no request carries would give a warning here.
    const ConfigurationRead read = readConfiguration(configuration(), english());
    ASSERT_TRUE(read.configuration);
    EXPECT_TRUE(read.warnings.isEmpty()) << read.warnings.join('\n').toStdString();
    // The request starts at byte 8 with register 200, so the place is 8 + 2 x (200 - 200) = 8.
    EXPECT_EQ(placeSignal(expected, *read.configuration).byte, 8);
}

TEST_F(Finder, RefusesASignalWithTheReasonAndLeavesTheFileAsItWas)
{
    const Result<FinderCarrier> carrier = carrierOf(0, 4);
    ASSERT_TRUE(carrier);
    const FinderTable table = tableOf(*carrier, QByteArray(4, '\0'));
    const FinderCell& cell = table.cells[std::size_t(rowOf(DataType::Int32))][0];
    const MessageTable& m = english();
    const QString path = configuration().signalsPath();

    // No name.
    const Result<Signal> unnamed = finderSignal(setup, *carrier, cell, QStringLiteral(" "), m);
    // A name of blanks counts as missing. The message still quotes it as it was typed.
    ASSERT_FALSE(unnamed);
    EXPECT_EQ(unnamed.error(),
              m.msg(Msg::FinderNotAdded)
                  .arg(QStringLiteral(" "), QStringLiteral("Name: %1").arg(m.msg(Msg::SignalValueMissing))));

    const Result<Signal> first = finderSignal(setup, *carrier, cell, QStringLiteral("Power"), m);
    ASSERT_TRUE(first);
    ASSERT_TRUE(addSignal(configuration(), *first, m));
    // The file after the one good addition. Later refusals are compared with it byte for byte, so
    // even a rewrite with the same signals in another layout would show.
    const QByteArray saved = readFile(path);
    // The same name in other letters.
    Signal again = *first;
    // Names are compared without regard to case, so POWER clashes with Power. The rest of the
    // signal is the same and would be accepted.
    again.name = QStringLiteral("POWER");
    const Result<> taken = addSignal(configuration(), again, m);
    ASSERT_FALSE(taken);
    EXPECT_EQ(
        taken.error(),
        m.msg(Msg::FinderNotAdded).arg(again.name, m.msg(Msg::FinderNameTaken).arg(QDir::toNativeSeparators(path))));
    EXPECT_EQ(readFile(path), saved);

    // The lists changed since the simulator read them: no request reads those registers now.
    config.putSdo(sdoXml({readRow().set("Address_Mod", "500")}, {}));
    Signal moved = *first;
    // A name of its own keeps the check for taken names from being the one that refuses.
    moved.name = QStringLiteral("Moved");
    const Result<> notCarried = addSignal(configuration(), moved, m);
    ASSERT_FALSE(notCarried);
    // With an empty reason the message is just its opening part, so this checks the frame and the
    // name. It works as long as the reason stands at the end of the message.
    EXPECT_TRUE(notCarried.error().startsWith(m.msg(Msg::FinderNotAdded).arg(moved.name, QString())))
        << notCarried.error().toStdString();
    // The reason itself must say which slave the registers were looked for on.
    EXPECT_TRUE(notCarried.error().contains(QStringLiteral("10.1.2.3"))) << notCarried.error().toStdString();
    EXPECT_EQ(readFile(path), saved);

    // A file that cannot be read is not written over.
    writeFile(path, "<Signals><Signal");
    const Result<> unreadable = addSignal(configuration(), moved, m);
    ASSERT_FALSE(unreadable);
    // The broken text is still there in full. Taking an unreadable file for an empty list would
    // have replaced it with the new signal alone.
    EXPECT_EQ(readFile(path), QByteArray("<Signals><Signal"));
}

} // namespace
} // namespace marvex::test
