// The signal list as CSV: Marvex's own form round trip, a device's register map read through a
// column mapping in both address forms, and every refusal with its line and column.
#include "TestSupport.h"
#include "core/signals/SignalCsv.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The UTF-8 byte order mark. The export is compared with it in front of the header, so an export
// without it fails even when every column name is right.
const QByteArray kBom("\xEF\xBB\xBF");

// Every text gets its own CR LF, the last one too, so the file ends with a line end. The bytes go
// in as they stand, which lets a case hold a control character; a zero byte would end its text
// early.
QByteArray lines(std::initializer_list<const char*> texts)
{
    QByteArray bytes;
    for (const char* t : texts)
        bytes += QByteArray(t) + "\r\n";
    return bytes;
}

// A device's register map as its maker gives it, the addresses as register numbers.
const QByteArray kRegisterMap = lines({
    "TAG;Direction;Device;Unit ID;Register;Area;Format;Bit;Byte order;Factor;Offset;Eng. unit;Comment;Access",
    "Flow temperature;read;192.168.10.21;1;40101;Holding Register;float32;;cdab;0.1;;°C;boiler flow;R",
    "Burner hours;read;192.168.10.21;1;30011;input register;UINT32;;;;;h;;R",
    "Fault word bit 3;read;192.168.10.21;1;40201;holding register;BOOL;3;;;;;\"fault; lockout\";R",
    "Pump run;write;192.168.10.21:1502;2;00001;coil;BOOL;;;;;;;RW",
    "Door open;read;192.168.10.21;1;100005;discrete input;bool;;;;;;;R",
    "Serial;read;192.168.10.21;1;40301;holding register;STRING(4);;;;;;;R",
    "Setpoint;write;192.168.10.21;1;40110;holding register;INT16;;;0.5;-20;°C;;RW",
});
// The same map with protocol addresses.
const QByteArray kProtocolMap = lines({
    "TAG;Direction;Device;Unit ID;Register;Area;Format;Bit;Byte order;Factor;Offset;Eng. unit;Comment;Access",
    "Flow temperature;read;192.168.10.21;1;100;Holding Register;float32;;cdab;0.1;;°C;boiler flow;R",
    "Burner hours;read;192.168.10.21;1;10;input register;UINT32;;;;;h;;R",
    "Fault word bit 3;read;192.168.10.21;1;200;holding register;BOOL;3;;;;;\"fault; lockout\";R",
    "Pump run;write;192.168.10.21:1502;2;0;coil;BOOL;;;;;;;RW",
    "Door open;read;192.168.10.21;1;4;discrete input;bool;;;;;;;R",
    "Serial;read;192.168.10.21;1;300;holding register;STRING(4);;;;;;;R",
    "Setpoint;write;192.168.10.21;1;109;holding register;INT16;;;0.5;-20;°C;;RW",
});
// The first of each pair is a column of the file, the second a field. Letter case does not count
// on either side: Tag finds TAG, unit id finds Unit ID, and name is the field Name. Bit and Offset
// need no pair because the file already heads them with the field names. Access is paired with no
// field and so is left out; without that pair it would be refused as an unknown column.
const SignalColumnMapping kMapping = {
    {"Tag", "name"},         {"Direction", "List"},  {"Device", "Slave"},        {"unit id", "Unit"},
    {"Register", "Address"}, {"Area", "Table"},      {"Format", "Type"},         {"Byte order", "Order"},
    {"Factor", "Scale"},     {"Eng. unit", "Units"}, {"Comment", "Description"}, {"Access", ""},
};

// A register number counts from 1 and its leading digit names the table, so 40101 is holding
// register 100, 30011 is input register 10 and 00001 is coil 0. Six digits work as well: 100005 is
// discrete input 4. Both maps must therefore give equal lists.
TEST(SignalCsvTest, RegisterMapReadsTheSameInBothAddressForms)
{
    const Expected<SignalCsvImport, QStringList> numbers = readSignalListCsv(kRegisterMap, kMapping, english());
    ASSERT_TRUE(numbers) << numbers.error().join('\n').toStdString();
    EXPECT_EQ(numbers->form, SignalAddressForm::RegisterNumber);
    const Expected<SignalCsvImport, QStringList> protocol = readSignalListCsv(kProtocolMap, kMapping, english());
    ASSERT_TRUE(protocol) << protocol.error().join('\n').toStdString();
    EXPECT_EQ(protocol->form, SignalAddressForm::Protocol);
    EXPECT_EQ(numbers->signalList, protocol->signalList);

    const SignalList& list = protocol->signalList;
    ASSERT_EQ(list.size(), 7U);
    const Signal& flow = list[0];
    EXPECT_EQ(flow.name, QStringLiteral("Flow temperature"));
    EXPECT_EQ(flow.table, ModbusTable::HoldingRegister);
    EXPECT_EQ(flow.address, 100);
    EXPECT_EQ(flow.type, (SignalType{DataType::Float32, 0}));
    EXPECT_EQ(flow.order, WordOrder::CDAB);
    // The exact comparison holds because the text 0.1 and the literal both become the nearest
    // double; a value that passed through a float would fail.
    EXPECT_EQ(flow.scale, 0.1);
    // An empty cell takes the default of its field: offset 0 here, order ABCD and scale 1 for
    // Burner hours.
    EXPECT_EQ(flow.offset, 0);
    EXPECT_EQ(flow.units, QStringLiteral("°C"));
    EXPECT_EQ(list[1].order, WordOrder::ABCD);
    EXPECT_EQ(list[1].scale, 1);
    EXPECT_EQ(list[2].bit, 3);
    // The semicolon also separates the columns of this file, so it survives only because the cell
    // is quoted; the quotes themselves are dropped.
    EXPECT_EQ(list[2].description, QStringLiteral("fault; lockout"));
    EXPECT_EQ(list[3].port, 1502);
    EXPECT_EQ(list[3].unit, 2);
    EXPECT_EQ(list[3].list, SdoList::Write);
    EXPECT_EQ(list[4].table, ModbusTable::DiscreteInput);
    EXPECT_EQ(list[5].type, (SignalType{DataType::String, 4}));
    EXPECT_EQ(list[6].offset, -20);

    // Marvex's own form: the header, then export, import and export give the same bytes.
    const QByteArray exported = signalListCsv(list);
    // The export separates with commas while the maps above use semicolons, so the reader has to
    // take either.
    EXPECT_TRUE(exported.startsWith(
        kBom + "Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description\r\n"));
    // The line ends on both sides make the text match a whole line. Bit is empty for a coil, while
    // ABCD, 1 and 0 are written out although the map left those cells empty.
    EXPECT_TRUE(exported.contains("\r\nPump run,write,192.168.10.21:1502,2,coil,0,BOOL,,ABCD,1,0,,\r\n"))
        << exported.toStdString();
    EXPECT_TRUE(
        exported.contains("\r\nFlow temperature,read,192.168.10.21,1,holding register,100,FLOAT32,,CDAB,0.1,0,°C,"
                          "boiler flow\r\n"));
    const Expected<SignalCsvImport, QStringList> again = readSignalListCsv(exported, {}, english());
    ASSERT_TRUE(again) << again.error().join('\n').toStdString();
    EXPECT_EQ(again->signalList, list);
    // Equal lists alone would let the text drift, for example from 0.1 to 0.10; equal bytes rule
    // that out.
    EXPECT_EQ(signalListCsv(again->signalList), exported);
}

TEST(SignalCsvTest, LayoutProposesTheFieldEachHeaderNamesAndTheMappingNamesTheForm)
{
    // The 2 is how many values to keep from the top of each column, so firstValues below holds
    // those of the first two rows.
    const Expected<SignalCsvLayout, QString> layout = signalCsvLayout(kRegisterMap, 2, english());
    ASSERT_TRUE(layout) << layout.error().toStdString();
    EXPECT_FALSE(layout->ownHeader);
    ASSERT_EQ(layout->columns.size(), 14U);
    std::vector<std::optional<SignalField>> proposed;
    for (const SignalCsvColumn& column : layout->columns)
        proposed.push_back(column.proposed);
    // "Unit ID", "Byte order" and the like name no field: only Bit and Offset are proposed.
    std::vector<std::optional<SignalField>> expected(14);
    expected[7] = SignalField::Bit;
    expected[10] = SignalField::Offset;
    EXPECT_EQ(proposed, expected);
    EXPECT_EQ(layout->columns[0].name, QStringLiteral("TAG"));
    EXPECT_EQ(layout->columns[0].firstValues, (QStringList{"Flow temperature", "Burner hours"}));
    // Burner hours has no comment, and its empty cell still takes a place, so the values stay in
    // step with the rows.
    EXPECT_EQ(layout->columns[12].firstValues, (QStringList{"boiler flow", ""}));

    // The mapping the step gives reads the file as the mapping of the command line does.
    std::vector<std::optional<SignalField>> fields = {
        SignalField::Name,   SignalField::List,  SignalField::Slave,       SignalField::Unit,  SignalField::Address,
        SignalField::Table,  SignalField::Type,  SignalField::Bit,         SignalField::Order, SignalField::Scale,
        SignalField::Offset, SignalField::Units, SignalField::Description, std::nullopt};
    // The entries of fields run beside layout->columns, one for each of the 14 headers in file
    // order; a shift by one would map the later columns wrongly. A std::nullopt becomes a pair
    // with an empty field, which leaves the column out.
    const SignalColumnMapping mapping = signalColumnMapping(layout->columns, fields);
    EXPECT_EQ(mapping.back(), (std::pair<QString, QString>{"Access", ""}));
    const Expected<SignalCsvImport, QStringList> read = readSignalListCsv(kRegisterMap, mapping, english());
    ASSERT_TRUE(read) << read.error().join('\n').toStdString();
    EXPECT_EQ(read->signalList, readSignalListCsv(kRegisterMap, kMapping, english())->signalList);

    // The form under a mapping, as the import decides it; none without an Address column.
    EXPECT_EQ(signalCsvAddressForm(kRegisterMap, mapping, english()), SignalAddressForm::RegisterNumber);
    EXPECT_EQ(signalCsvAddressForm(kProtocolMap, mapping, english()), SignalAddressForm::Protocol);
    // Place 4 is the column Register. Without it no column gives the Address, so there is nothing
    // to decide the form by.
    fields[4] = std::nullopt;
    EXPECT_EQ(signalCsvAddressForm(kRegisterMap, signalColumnMapping(layout->columns, fields), english()),
              std::nullopt);
    // 40001 reads as a register number and 7 only as a protocol address, so the column has no
    // single form. Here that gives no value; the import refuses such a file.
    const QByteArray mixed = lines({"Tag,Register", "A,40001", "B,7"});
    EXPECT_EQ(signalCsvAddressForm(mixed, {{"Tag", "Name"}, {"Register", "Address"}}, english()), std::nullopt);

    // Marvex's own header needs no mapping, and its addresses are protocol addresses.
    const QByteArray own = lines({"Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description",
                                  "A,read,10.0.0.1,1,holding register,40001,INT16,,,,,,"});
    // 40001 in the table holding register could be a register number or a protocol address. The
    // full header of Marvex settles it as a protocol address, whatever the value looks like.
    ASSERT_TRUE(signalCsvLayout(own, 3, english()));
    EXPECT_TRUE(signalCsvLayout(own, 3, english())->ownHeader);
    EXPECT_EQ(signalCsvAddressForm(own, {}, english()), SignalAddressForm::Protocol);

    // A file that is no CSV, or empty, gives the problem the import names first.
    for (const QByteArray& bad : {QByteArray(), QByteArray("Name,\"List\r\n")})
        EXPECT_EQ(QStringList{signalCsvLayout(bad, 3, english()).error()},
                  readSignalListCsv(bad, {}, english()).error());
}

TEST(SignalCsvTest, NumbersKeepEveryDigitThroughTheRoundTrip)
{
    Signal s;
    s.name = QStringLiteral("x");
    SignalList list;
    // 0.1 and one third have no exact binary form, so they need enough digits to come back as the
    // same double; -2.5e-7 and 1e300 try very small and very large values. The offset takes the
    // opposite sign, so both fields are tried on either side of 0.
    for (const double scale : {0.1, 1.0 / 3, -2.5e-7, 123456789.125, 1e300}) {
        // The same signal is reused and its name grows from xx to xxxxxx, because equal names
        // would be refused on import.
        s.name += QLatin1Char('x');
        s.scale = scale;
        s.offset = -scale;
        list.push_back(s);
    }
    // Marvex's own file holds protocol addresses, even those that look like register numbers.
    Signal high;
    high.name = QStringLiteral("high");
    // Taken as a register number, 40001 would come back as address 0 and the lists would differ.
    high.address = 40001;
    list.push_back(high);
    const QByteArray exported = signalListCsv(list);
    const Expected<SignalCsvImport, QStringList> read = readSignalListCsv(exported, {}, english());
    ASSERT_TRUE(read) << read.error().join('\n').toStdString();
    EXPECT_EQ(read->signalList, list);
    EXPECT_EQ(read->form, SignalAddressForm::Protocol);
    EXPECT_EQ(signalListCsv(read->signalList), exported);
}

TEST(SignalCsvTest, RefusesTheWholeFileNamingEveryProblem)
{
    // Order, offset, units and description are absent and no case complains of it, so these
    // columns may be left out. As this is not the full header, the values decide the form of the
    // addresses, which the cases with 40001 depend on.
    const char* header = "name,list,slave,unit,table,address,type,bit,scale";
    struct Case {
        QByteArray file;
        SignalColumnMapping mapping;
        QStringList problems;
    };
    const Case cases[] = {
        {lines({header, "A,read,10.0.0.1,1,holding register,0,INT16,,0", "a,read,10.0.0.1,1,coil,1,FLOAT32,,1",
                "C,read,10.0.0.1,1,holding register,2,INT16,3,1", "D,read,10.0.0.1,1,coil,3,BOOL,0,1",
                "E,read,10.0.0.1,1,input register,4,BOOL,16,1", "F,read,10.0.0.1,1,input register,5,STRING(124),,1",
                "G,read,10.0.0.1,1,input register,6,BOOL,,1", "H,up,10.0.0.1:0,256,register,65536,INT16,,x"}),
         {},
         {"Line 2, column 9 (scale): a scale of 0 would make every value 0",
          "Line 3, column 7 (type): the table coil holds BOOL only, not FLOAT32",
          "Line 4, column 8 (bit): a bit is given for BOOL of a register only, not for INT16 in the table holding register",
          "Line 5, column 8 (bit): a bit is given for BOOL of a register only, not for BOOL in the table coil",
          "Line 6, column 8 (bit): \"16\" is not a bit: 0 to 15",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a long text is written in two pieces
          "Line 7, column 7 (type): \"STRING(124)\" is not a type: BOOL, INT16, UINT16, INT32, UINT32, FLOAT32, INT64, "
          "UINT64, FLOAT64 or STRING(n) with n from 1 to 123",
          "Line 8, column 8 (bit): BOOL of a register (input register) needs its bit, 0 to 15",
          "Line 9, column 2 (list): \"up\" is not a list: read or write",
          "Line 9, column 3 (slave): \"10.0.0.1:0\" is not a slave: A.B.C.D, or A.B.C.D:PORT with a port from 1 to 65535",
          "Line 9, column 4 (unit): \"256\" is not a unit: 0 to 255",
          "Line 9, column 5 (table): \"register\" is not a table: coil, discrete input, holding register or input "
          "register",
          "Line 9, column 6 (address): \"65536\" is not an address: 0 to 65535",
          "Line 9, column 9 (scale): \"x\" is not a number"}},
        {lines({header, "Same,read,10.0.0.1,1,holding register,0,INT16,,1",
                "same,read,10.0.0.1,1,holding register,1,INT16,,1",
                "Long,read,10.0.0.1,1,holding register,65535,INT32,,1"}),
         {},
         {"Line 4, column 6 (address): the 2 registers from address 65535 run past address 65535",
          "Line 3, column 1 (name): the name same is already used at line 2"}},
        {lines({header, "A,read,10.0.0.1,1,holding register,40001,INT16,,1",
                "B,read,10.0.0.1,1,holding register,7,INT16,,1"}),
         {},
         {"Line 3: the addresses mix register numbers (as at line 2) and protocol addresses (as at line 3): give every "
          "address in one form"}},
        {lines({header, "A,read,10.0.0.1,1,input register,40001,INT16,,1"}),
         {},
         {"Line 2, column 6 (address): the register number 40001 lies in the table holding register, but the Table "
          "column gives input register"}},
        {lines({"Name,List,Slave,Unit,Table,Adress,Type,Type,Comment", "A,read,10.0.0.1,1,coil,0,BOOL,BOOL"}),
         {{"Note", "Units"}, {"Comment", "Remark"}},
         {"--map Note=Units: the file has no column Note",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a long text is written in two pieces
          "--map Comment=Remark: Remark is not a field of a signal: "
          "Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description",
          "Line 1, column 6 (Adress): no field of this list has this name",
          "Line 1, column 8 (Type): this column is named twice",
          "Line 1, column 9 (Comment): no field of this list has this name", "Line 1: the column Address is missing",
          "Line 2: 8 fields, where the first line names 9 columns"}},
        {lines({header, "A\x01,read,10.0.0.1,1,coil,0,BOOL,,1"}),
         {},
         {"Line 2, column 1 (name): the character U+0001 cannot be stored in signals.xml"}},
        {QByteArray(),
         {},
         {"Line 1: the first line must name the columns: "
          "Name,List,Slave,Unit,Table,Address,Type,Bit,Order,Scale,Offset,Units,Description"}},
    };
    for (const Case& c : cases) {
        const Expected<SignalCsvImport, QStringList> read = readSignalListCsv(c.file, c.mapping, english());
        // A file that is read after all has no problems to compare, so the test stops there and
        // shows the file.
        ASSERT_FALSE(read) << c.file.toStdString();
        EXPECT_EQ(read.error(), c.problems) << c.file.toStdString() << read.error().join('\n').toStdString();
    }
}

} // namespace
} // namespace marvex::test
