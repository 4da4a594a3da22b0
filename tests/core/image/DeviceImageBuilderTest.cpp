// The device image builder: both layouts byte for byte against the fixtures, the defaults of
// missing values, the required values and the limits.
#include "ImageTestSupport.h"
#include "core/access/RequestRules.h"
#include "foundation/Convert.h"

#include <QDir>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The records come first: 1024 of 32 bytes, as many as two lists of 512 rows can give, make 32768.
// The general block adds 2048 bytes, which brings the image to 34816.
constexpr int kBlock = 32768; // the general block in the current layout
using Layout = DeviceImage::Layout;
using Built = Expected<DeviceImage, Error>;

// ---- fixtures: inputs and the expected bank.bin, byte for byte ----

struct FixtureCase {
    // Names the fixture folder and, through the generator below, the test itself, so it must be
    // unique and made of letters, digits and underscores only.
    const char* folder;
    Layout layout;
    int requests;
};

// Holds no state; each run makes its own ImageConfiguration in the test body.
class ImageFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ImageFixture, BuildsAndWritesTheExpectedBytes)
{
    const FixtureCase& c = GetParam();
    ImageConfiguration config;
    config.copyFixtureInputs(QString::fromLatin1(c.folder));
    const QByteArray expected = fixture(QStringLiteral("core/image/fixtures/%1/bank.bin").arg(QLatin1String(c.folder)));

    const Built built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    EXPECT_EQ(built->layout, c.layout);
    EXPECT_EQ(built->requestCount, c.requests);
    // Gives the offset of the first byte that differs, or -1 for equal arrays. An offset leads to
    // the record or field at fault, which a dump of 34816 bytes would not.
    EXPECT_EQ(firstDifference(built->bytes, expected), -1)
        << "lengths " << built->bytes.size() << " and " << expected.size();

    // Written only after the bytes in memory have matched, so a failure from here on lies in the
    // writing and not in the build.
    const Result<> done = WriteDeviceImage(config.ws.ctx->configuration, *built, config.ws.ctx->messages);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(readFile(config.bankPath()), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImageFixture,
                         ::testing::Values(FixtureCase{"proposed", Layout::Current, 0},
                                           FixtureCase{"current_requests", Layout::Current, 5},
                                           FixtureCase{"older_empty", Layout::Older, 0},
                                           FixtureCase{"older_one_row", Layout::Older, 1},
                                           FixtureCase{"older_rows", Layout::Older, 7}),
                         [](const auto& info) { return std::string(info.param.folder); });

TEST(CurrentImage, ProposedValuesWithoutRowsGiveChecksum4859)
{
    ImageConfiguration config;
    config.putParGen(parGenXml());
    // A missing sdo.xml is no error: the image is built with no requests and an empty record area.
    const Built built = config.build(); // no sdo.xml at all
    ASSERT_TRUE(built);
    const QByteArray& b = built->bytes;
    ASSERT_EQ(b.size(), 34816);
    EXPECT_EQ(b.left(kBlock), QByteArray(kBlock, '\0'));
    EXPECT_EQ(u32At(b, kBlock + 36), 0u);
    // The last four bytes are the checksum at 32768 + 2044 = 34812, lowest byte first: FB 12 is
    // 0x12FB, which is 4859.
    EXPECT_EQ(b.mid(34812), hexBytes("FB 12 00 00"));
    EXPECT_EQ(b, fixture("core/image/fixtures/proposed/bank.bin"));
}

TEST(CurrentImage, KeyBytesOfTheRequestsFixture)
{
    ImageConfiguration config;
    config.copyFixtureInputs(QStringLiteral("current_requests"));
    const Built built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    const QByteArray& b = built->bytes;
    // Slave 10.1.2.3 as a little-endian number, the gateway's own 10.1.2.3 first octet first.
    EXPECT_EQ(b.mid(16, 4), hexBytes("03 02 01 0A"));
    EXPECT_EQ(b.mid(kBlock + 40, 4), hexBytes("0A 01 02 03"));
    // TCP_EN_GAT "0": the gateway bytes are 255 whatever TCP_GA_1..4 hold.
    EXPECT_EQ(b.mid(kBlock + 48, 4), hexBytes("FF FF FF FF"));
    // Three read rows (records 0..2) then two write rows (3, 4); records in use at offset 36.
    EXPECT_EQ(u32At(b, kBlock + 36), 5u);
    // Byte 9 of a record is the Modbus function code. The codes 3, 1 and 4 read, 5 writes a single
    // coil and 15 several, so the sequence also shows that read rows go ahead of write rows.
    const int functions[] = {3, 1, 4, 5, 15};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(int(std::uint8_t(b.at(32 * n + 9))), functions[n]) << "record " << n;
    // The first record after those in use must be zero.
    EXPECT_EQ(b.mid(qsizetype{32} * 5, 32), QByteArray(32, '\0'));
    // The coil write with Swap "Y" and OnChange "y": flags 5.
    EXPECT_EQ(int(b.at(32 * 3 + 31)), 5);
}

// ---- attribute texts ----

TEST(AttributeText, ConvertsLikeEveryOtherNumberOfTheProgram)
{
    // The builder converts the UTF-8 texts of sdo.xml in place; the result must be that of
    // the program's one conversion on the decoded text, limits included.
    const char* texts[] = {"0",
                           "  42",
                           "+7",
                           "-1",
                           "$ff",
                           "x1F",
                           "0X10",
                           "0x",
                           "$",
                           "",
                           " ",
                           "1 ",
                           "1e3",
                           "12a",
                           "--1",
                           "2147483647",
                           "2147483648",
                           "-2147483648",
                           "-2147483649",
                           "9223372036854775807",
                           "9223372036854775808",
                           "-9223372036854775808",
                           "-9223372036854775809",
                           "0x7FFFFFFFFFFFFFFF",
                           "0x8000000000000000",
                           "-0x8000000000000000",
                           "\xEF\xBC\x91",
                           "1\xC2\xA0",
                           "\xD9\xA3"};
    // Compares optionals, so a text that both conversions refuse counts as agreement just as an
    // equal number does. The texts cover leading and trailing blanks, signs, the hexadecimal
    // prefixes with and without digits, both sides of the 32-bit and 64-bit limits, and non-ASCII
    // bytes, where reading bytes and reading decoded characters could part.
    for (const char* t : texts) {
        const QString decoded = QString::fromUtf8(t);
        EXPECT_EQ(toInt64Utf8(t), toInt64(decoded)) << t;
        EXPECT_EQ(toIntUtf8(t), toInt(decoded)) << t;
    }
    // The loop proves only that the two conversions agree. These four lines fix actual results, so
    // both being wrong in the same way would still fail.
    EXPECT_EQ(toInt64Utf8("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(toInt64Utf8("9223372036854775808"), std::nullopt);
    EXPECT_EQ(toIntUtf8("$7FFFFFFF"), 2147483647);
    // 0x80000000 is 2147483648, one more than an int holds; it must be refused and not wrap to a
    // negative number.
    EXPECT_EQ(toIntUtf8("0x80000000"), std::nullopt);
}

// ---- the hardware probe ----

TEST(HardwareProbe, DeviceTypeIsReadAsAnInteger)
{
    // Device_Type means the same to every part: the integer 1 is the hardware with DIP switch.
    struct Case {
        const char* deviceType; // nullptr: element missing
        Layout layout;
    };
    // Leading blanks, a plus sign, leading zeros and the prefixes $ and 0x still give the integer
    // 1. A trailing blank makes the text no integer, and that selects the older layout instead of
    // stopping the build.
    const Case cases[] = {{"1", Layout::Current},  {"01", Layout::Current}, {" 1", Layout::Current},
                          {"+1", Layout::Current}, {"$1", Layout::Current}, {"0x1", Layout::Current},
                          {"1 ", Layout::Older},   {"0", Layout::Older},    {"2", Layout::Older},
                          {"-1", Layout::Older},   {"", Layout::Older},     {nullptr, Layout::Older}};
    for (const Case& c : cases) {
        ImageConfiguration config;
        config.putParGen(c.deviceType ? parGenXml({{"Device_Type", c.deviceType}})
                                      : parGenXml({}, {QStringLiteral("Device_Type")}));
        const Built built = config.build();
        ASSERT_TRUE(built) << (c.deviceType ? c.deviceType : "(missing)") << ": " << built.error().text.toStdString();
        EXPECT_EQ(built->layout, c.layout) << (c.deviceType ? c.deviceType : "(missing)");
        // Without rows the older image is an 8-byte header and 28 bytes of parameters, 36 in all;
        // the current one has a fixed size.
        EXPECT_EQ(built->bytes.size(), c.layout == Layout::Current ? 34816 : 36);
    }
}

TEST(HardwareProbe, WhatMayStandAheadOfTheRootElementIsPassedOver)
{
    // A declaration, a comment and a processing instruction ahead of the root: the root is the
    // first element, so the file reads as the same file without them.
    for (const char* prolog : {"<?xml version=\"1.0\"?>\n", "<!-- by hand -->", "<?tool x?>\n<!-- c -->\n"}) {
        SCOPED_TRACE(prolog);
        ImageConfiguration config;
        config.putParGen(prolog + parGenXml());
        // sdo.xml gets the same prolog, so both readers are tested; the two requests counted below
        // show that its lists were found.
        config.putSdo(prolog + sdoXml({readRow()}, {writeRow()}));
        const Built built = config.build();
        ASSERT_TRUE(built) << built.error().text.toStdString();
        EXPECT_EQ(built->layout, Layout::Current);
        EXPECT_EQ(built->requestCount, 2);
    }
}

// ---- current layout: defaults ----

TEST(CurrentImage, MissingParGenValuesTakeTheirDefaultsTextsThatAreNoNumberAreRefused)
{
    const QByteArray proposed = fixture("core/image/fixtures/proposed/bank.bin");
    // The ParGen.xml elements that the current layout can do without. Device_Type is not among
    // them, because without it the older layout would be built, which requires its elements.
    const QStringList all = {"TCP_IP_1",    "TCP_IP_2",          "TCP_IP_3",    "TCP_IP_4", "TCP_SM_1",
                             "TCP_SM_2",    "TCP_SM_3",          "TCP_SM_4",    "TCP_GA_1", "TCP_GA_2",
                             "TCP_GA_3",    "TCP_GA_4",          "TCP_EN_GAT",  "TCP_Port", "TCP_Disconnect",
                             "TCP_TimeOut", "TCP_Write_on_Data", "TCP_CyclicT", "Profi_ID", "Profi_Baud",
                             "Profi_NB_IN", "Profi_NB_OUT"};
    {
        SCOPED_TRACE("only Device_Type");
        ImageConfiguration config;
        // Leaves out the whole list, so the image comes from the defaults alone and must equal the
        // one built from the proposed values.
        config.putParGen(parGenXml({}, all));
        EXPECT_EQ(config.build()->bytes, proposed);
    }
    {
        SCOPED_TRACE("every value no integer");
        std::vector<std::pair<QString, QString>> garbage;
        // "12 " ends in a blank and so is no integer. TCP_EN_GAT gets "0" because it is compared
        // as text: a value other than "1" means off and is never refused.
        for (const QString& e : all)
            garbage.emplace_back(e, e == "TCP_EN_GAT" ? QStringLiteral("0") : QStringLiteral("12 "));
        ImageConfiguration config;
        config.putParGen(parGenXml(garbage));
        expectRefusedAsCheck(config, RefusedIn::ParGen);
    }
}

TEST(CurrentImage, GatewayIsOnOnlyForTheText1AsTheDialogShowsIt)
{
    struct Case {
        const char* enGat; // nullptr: element missing
        const char* gateway;
    };
    // The comparison is with the exact text: "2" and "00" leave the gateway off, and so does a
    // missing element.
    const Case cases[] = {{nullptr, "FF FF FF FF"}, {"0", "FF FF FF FF"},  {"1", "0A A8 00 FE"}, {"yes", "FF FF FF FF"},
                          {"", "FF FF FF FF"},      {"00", "FF FF FF FF"}, {"2", "FF FF FF FF"}};
    for (const Case& c : cases) {
        ImageConfiguration config;
        std::vector<std::pair<QString, QString>> set = {{"TCP_GA_1", "10"}, {"TCP_GA_4", "254"}};
        if (c.enGat)
            set.emplace_back("TCP_EN_GAT", c.enGat);
        config.putParGen(parGenXml(set, c.enGat ? QStringList() : QStringList{"TCP_EN_GAT"}));
        const Built built = config.build();
        ASSERT_TRUE(built);
        EXPECT_EQ(built->bytes.mid(kBlock + 48, 4), hexBytes(c.gateway)) << (c.enGat ? c.enGat : "(missing)");
    }
}

TEST(CurrentImage, GeneralBlockTakesTheParGenValuesWithTheirWidths)
{
    ImageConfiguration config;
    // 0x1F90 is 8080 and $64 is 100: elements of ParGen.xml take hexadecimal texts as well. 125
    // and 255 also check single bytes near or at their upper end.
    config.putParGen(parGenXml({{"TCP_Port", "0x1F90"},
                                {"TCP_TimeOut", "10000"},
                                {"TCP_CyclicT", "$64"},
                                {"Profi_ID", "125"},
                                {"Profi_NB_IN", "7"},
                                {"Profi_NB_OUT", "0"},
                                {"TCP_SM_4", "255"}}));
    const Built built = config.build();
    ASSERT_TRUE(built);
    const QByteArray& b = built->bytes;
    // The port is stored twice in the general block, at offsets 54 and 56, and both copies must
    // follow TCP_Port.
    EXPECT_EQ(u16At(b, kBlock + 54), 8080u);
    EXPECT_EQ(u16At(b, kBlock + 56), 8080u);
    EXPECT_EQ(u32At(b, kBlock + 28), 10000u);
    EXPECT_EQ(u32At(b, kBlock + 400), 100u);
    EXPECT_EQ(int(b.at(kBlock + 58)), 125);
    EXPECT_EQ(u32At(b, kBlock + 368), 7u);
    EXPECT_EQ(u32At(b, kBlock + 372), 0u);
    EXPECT_EQ(b.mid(kBlock + 44, 4), hexBytes("FF FF FF FF"));
    // The checksum adds up the bytes of the general block ahead of itself, 0 to 2043, each taken
    // as unsigned. The cast matters where char is signed: a byte of 255 would otherwise count as
    // -1.
    std::uint32_t sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += std::uint8_t(b.at(kBlock + i));
    EXPECT_EQ(u32At(b, kBlock + 2044), sum);
}

// One row in one list, built with the proposed ParGen.xml; returns record 0.
QByteArray recordOf(bool write, const Row& row, const QByteArray& parGen = parGenXml())
{
    ImageConfiguration config;
    config.putParGen(parGen);
    // The other list stays empty, so the row becomes record 0 whichever list it is in.
    config.putSdo(write ? sdoXml({}, {row}) : sdoXml({row}, {}));
    const Built built = config.build();
    EXPECT_TRUE(built) << built.error().text.toStdString();
    // ASSERT macros need a function that returns void; here the failure is recorded above and an
    // empty array returned, so that the missing image is not dereferenced.
    if (!built)
        return {};
    EXPECT_EQ(built->requestCount, 1);
    return built->bytes.left(32);
}

TEST(CurrentImage, RowWithOnlyItsRequiredAttributesTakesTheDefaults)
{
    for (bool write : {false, true}) {
        SCOPED_TRACE(write ? "write row" : "read row");
        Row row = write ? writeRow() : readRow();
        // These attributes may be missing from a row; what the record holds for them below comes
        // from defaults.
        for (const char* a : {"Enable", "Port", "Slave_ID", "PollTime", "OnChange", "MaxError", "Bit", "Swap"})
            row.drop(a);
        if (write)
            row.drop("Type"); // a holding register, as the lists read it
        row.set("Address_Mod", "40").set("Address_Profi", "3").set("NPoint", "2");
        // TCP_Port is set to 5020 to tell the port taken from ParGen.xml from the fixed 502, which
        // applies only when that element is missing too.
        const QByteArray r = recordOf(write, row, parGenXml({{"TCP_Port", "5020"}}));
        EXPECT_EQ(u16At(r, 0), 3u);    // position
        EXPECT_EQ(u16At(r, 2), 0u);    // start bit
        EXPECT_EQ(u32At(r, 4), 1000u); // poll time
        EXPECT_EQ(int(r.at(8)), 1);    // slave ID
        // Two registers are written with function 16; a single one would give 6.
        EXPECT_EQ(int(r.at(9)), write ? 16 : 3);
        EXPECT_EQ(u16At(r, 10), 40u);
        EXPECT_EQ(u16At(r, 12), 2u);
        EXPECT_EQ(u16At(r, 14), 5020u); // ParGen's TCP_Port
        EXPECT_EQ(u32At(r, 24), 0u);    // max errors
        // The byte count of the data: two registers of 2 bytes each.
        EXPECT_EQ(int(r.at(30)), 4);
        EXPECT_EQ(int(r.at(31)), 4); // no Swap: swap, as the lists read it; no OnChange: none
    }
    // Without TCP_Port in ParGen.xml the port is 502. A register row does not use its Start
    // Bit: whatever it holds, the record gets 0.
    Row row = readRow();
    row.drop("Port").set("Bit", "x");
    const QByteArray r = recordOf(false, row, parGenXml({}, {"TCP_Port"}));
    EXPECT_EQ(u16At(r, 14), 502u);
    EXPECT_EQ(u16At(r, 2), 0u);
    // A default stands in for a missing attribute only: a text that is no number is refused.
    for (const char* attribute : {"Slave_ID", "PollTime", "MaxError"}) {
        SCOPED_TRACE(attribute);
        // An empty text is a value that is present, so it does not bring the default; "1e3" fails
        // because the conversion knows no exponents.
        for (const char* text : {"one", "", "1e3"}) {
            ImageConfiguration config;
            config.putParGen(parGenXml());
            config.putSdo(sdoXml({readRow().set(attribute, text)}, {}));
            expectRefusedAsCheck(config, RefusedIn::Sdo);
        }
    }
}

TEST(CurrentImage, FunctionCodeAndDataByteCount)
{
    // The type is read trimmed and in any letter case, as the row check reads it.
    struct Case {
        bool write;
        const char* type;
        const char* points;
        int function;
        int bytes;
    };
    // Bits are packed eight to a byte and rounded up, so 9 points take 2 bytes; a register takes
    // 2. The limit of 244 bytes is thus reached with 1952 bits or 122 registers. When writing, a
    // single point has its own function, 5 for a coil and 6 for a register, and more points use 15
    // and 16.
    const Case cases[] = {
        {false, "Coil Status", "16", 1, 2},
        {false, "input status", "9", 2, 2},
        {false, "HOLDING REGISTER", "10", 3, 20},
        {false, "Input Register", "122", 4, 244},
        {false, "Holding Register ", "3", 3, 6},
        {false, " Coil Status", "16", 1, 2},
        {false, "\tinput status\n", "1952", 2, 244},
        {false, "Input Register", "2", 4, 4},
        {true, "coil status", "1", 5, 1},
        {true, "COIL STATUS", "16", 15, 2},
        {true, " coil status", "16", 15, 2},
        {true, "Coil Status", "1952", 15, 244},
        {true, "Holding Register", "1", 6, 2},
        {true, "holding register", "122", 16, 244},
        {true, "  Holding Register", "2", 16, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write ? "write " : "read ") + c.type + " " + c.points);
        Row row = c.write ? writeRow() : readRow();
        row.set("Type", c.type).set("NPoint", c.points);
        const QByteArray r = recordOf(c.write, row);
        // Read as unsigned, because a count of 244 would come out negative where char is signed.
        EXPECT_EQ(int(std::uint8_t(r.at(9))), c.function);
        EXPECT_EQ(int(std::uint8_t(r.at(30))), c.bytes);
        EXPECT_EQ(u16At(r, 12), QString::fromLatin1(c.points).toUInt());
    }
}

TEST(CurrentImage, SwapAndOnChangeFlags)
{
    struct Case {
        bool write;
        const char* swap;     // nullptr: attribute missing
        const char* onChange; // nullptr: attribute missing
        int flags;
    };
    // Swap adds 4 and OnChange adds 1. Swap counts for a capital "Y" or when missing, OnChange for
    // a small "y" only, and neither text is trimmed, so " Y" with "Y " gives 0. Treating letter
    // case alike here would change the flags of existing files.
    const Case cases[] = {
        {true, "Y", "y", 5},         {true, "y", "Y", 1},   {true, "N", "N", 0},
        {true, nullptr, nullptr, 4}, {true, " Y", "Y ", 0}, {false, "Y", nullptr, 4},
        {false, "y", nullptr, 0},    {false, "Y", "Y", 4}, // a read row's OnChange is never read
    };
    for (const Case& c : cases) {
        Row row = c.write ? writeRow() : readRow();
        c.swap ? row.set("Swap", c.swap) : row.drop("Swap");
        c.onChange ? row.set("OnChange", c.onChange) : row.drop("OnChange");
        EXPECT_EQ(int(recordOf(c.write, row).at(31)), c.flags)
            << (c.write ? "write" : "read") << " Swap " << (c.swap ? c.swap : "-") << " OnChange "
            << (c.onChange ? c.onChange : "-");
    }
}

TEST(CurrentImage, OnlyEnableYOrNoEnableTakesARow)
{
    // Six read rows, each with its own Address_Profi; the taken ones fill records in order.
    const char* enables[] = {"Y", "y", "", nullptr, "N", " Y"};
    std::vector<Row> rows;
    for (int i = 0; i < 6; ++i) {
        Row row = readRow();
        // Numbers the rows 10 to 15, so the position at the start of a record tells which row
        // filled it.
        row.set("Address_Profi", QString::number(10 + i));
        enables[i] ? row.set("Enable", enables[i]) : row.drop("Enable");
        rows.push_back(row);
    }
    // A disabled row is not checked: values that are no number or type do not matter there.
    rows[4].set("IP1", "").set("Type", "");
    ImageConfiguration config;
    config.putParGen(parGenXml());
    // The first write row is disabled by its small "y"; with the second one the count comes to 2 +
    // 1 = 3.
    config.putSdo(sdoXml(rows, {writeRow().set("Enable", "y"), writeRow().set("Address_Profi", "99")}));
    const Built built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    const QByteArray& b = built->bytes;
    EXPECT_EQ(built->requestCount, 3);
    EXPECT_EQ(u32At(b, kBlock + 36), 3u);
    EXPECT_EQ(u16At(b, 0), 10u);  // "Y"
    // Record 1 holds the fourth row: skipped rows leave no gap between records.
    EXPECT_EQ(u16At(b, 32), 13u); // no Enable
    EXPECT_EQ(u16At(b, 64), 99u); // the enabled write row follows the read rows
    EXPECT_EQ(b.mid(96, 32), QByteArray(32, '\0'));

    // A disabled row is still loaded: without a required attribute the load stops there.
    rows[4].drop("IP1");
    config.putSdo(sdoXml(rows, {}));
    expectRefusedAsCheck(config, RefusedIn::Named);
    EXPECT_EQ(config.checkLines().front(),
              config.ws.ctx->msg(Msg::SdoRowAttributeMissing).arg("5", "ProfiBUS_IN", "IP1"));
}

TEST(CurrentImage, AttributesCountByNameInAnyOrder)
{
    // The same write row with its attributes reversed and with an attribute the program does
    // not know in between gives the same record.
    Row row = writeRow();
    row.set("Type", "Coil Status").set("NPoint", "9").set("OnChange", "Y").set("Swap", "Y").set("Bit", "5");
    const QByteArray expected = recordOf(true, row);
    Row reversed;
    reversed.attrs.assign(row.attrs.rbegin(), row.attrs.rend());
    // Puts the unknown attribute between known ones, so that a reader going by position would take
    // wrong values for those after it.
    reversed.attrs.insert(reversed.attrs.begin() + 3, {"Comment", "x"});
    const QString xml = reversed.xml();
    ImageConfiguration config;
    config.putParGen(parGenXml());
    // An empty input list keeps the write row at record 0, where recordOf has it as well.
    config.putSdo(
        QStringLiteral("<Serial_to_ProfiBus><ProfiBUS_IN/><ProfiBUS_OUT>%1</ProfiBUS_OUT></Serial_to_ProfiBus>")
            .arg(xml)
            .toUtf8());
    const Built built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    EXPECT_EQ(built->bytes.left(32), expected);
    // Checks the expected record itself, since two records that both lost their attributes would
    // be equal too: flags 4 + 1 for Swap and OnChange, and function 15 for nine coils.
    EXPECT_EQ(int(expected.at(31)), 5);
    EXPECT_EQ(int(expected.at(9)), 15);
}

// ---- required values ----

struct RequiredCase {
    const char* name;
    bool write;
    const char* attribute;
    const char* value;                  // nullptr: attribute missing
    // Used only together with a value. A missing attribute fails while the row is loaded, before a
    // row check can run, so its cases leave this at the default.
    RowCheck check = RowCheck::SlaveIp; // the check that fails, for a value
};

// Row 2 of a list carries the fault: the build is refused as check refuses it, naming list,
// row and the attribute's check (or the missing attribute), and the old image stays.
void expectRowFailure(bool currentLayout, const RequiredCase& c)
{
    SCOPED_TRACE(c.name);
    ImageConfiguration config;
    config.putParGen(parGenXml({{"Device_Type", currentLayout ? "1" : "0"}}));
    Row bad = c.write ? writeRow() : readRow();
    // A null value drops the attribute and any other text replaces it, which decides the kind of
    // refusal expected below.
    c.value ? bad.set(c.attribute, c.value) : bad.drop(c.attribute);
    const Row good = c.write ? writeRow() : readRow();
    // The good row goes first, so the fault must be reported for row 2 and not simply for the
    // first row. The other list holds a valid row and cannot cause the refusal.
    config.putSdo(c.write ? sdoXml({readRow()}, {good, bad}) : sdoXml({good, bad}, {writeRow()}));
    // Stands in for an image built earlier; the last check of this function reads it back
    // unchanged.
    writeFile(config.bankPath(), "previous image");

    // A bad value is found by the row checks, whose text does not name the file; a missing
    // attribute gives a text that already does.
    expectRefusedAsCheck(config, c.value ? RefusedIn::Sdo : RefusedIn::Named);
    const QStringList lines = config.checkLines();
    ASSERT_FALSE(lines.isEmpty());
    const SdoList list = c.write ? SdoList::Write : SdoList::Read;
    if (c.value) {
        const QString expected = failureText(list, RowCheckFailure{2, c.check, std::nullopt}, config.ws.ctx->messages);
        // Only the start is compared, since the line may go on after the text of the check.
        EXPECT_TRUE(lines.front().startsWith(expected)) << lines.front().toStdString();
    } else {
        EXPECT_EQ(lines.front(), config.ws.ctx->msg(Msg::SdoRowAttributeMissing)
                                     .arg("2", QLatin1String(sdoListElement(list)), QLatin1String(c.attribute)));
    }
    EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
}

TEST(RequiredValues, EachMissingOrNonIntegerValueStopsTheCurrentBuild)
{
    // None of these texts is an integer as a whole: "1 " ends in a blank, "0x" has no digits after
    // its prefix, and "10.1" and "1.5" go on after the number. The four address parts share one
    // check, SlaveIp.
    const RequiredCase cases[] = {
        {"read IP1 missing", false, "IP1", nullptr},
        {"read IP2 text", false, "IP2", "a", RowCheck::SlaveIp},
        {"read IP3 empty", false, "IP3", "", RowCheck::SlaveIp},
        {"read IP4 missing", false, "IP4", nullptr},
        {"read Type missing", false, "Type", nullptr},
        {"read NPoint text", false, "NPoint", "ten", RowCheck::Points},
        {"read Address_Mod blank", false, "Address_Mod", "1 ", RowCheck::Address},
        {"read Address_Profi missing", false, "Address_Profi", nullptr},
        {"read Mnemonic missing", false, "Mnemonic", nullptr},
        {"write IP1 text", true, "IP1", "10.1", RowCheck::SlaveIp},
        {"write IP4 missing", true, "IP4", nullptr},
        {"write NPoint missing", true, "NPoint", nullptr},
        {"write Address_Mod text", true, "Address_Mod", "0x", RowCheck::Address},
        {"write Address_Profi text", true, "Address_Profi", "1.5", RowCheck::Position},
    };
    for (const RequiredCase& c : cases)
        expectRowFailure(true, c);
}

TEST(RequiredValues, EachMissingOrNonIntegerValueStopsTheOlderBuild)
{
    // The older layout requires the same kinds of values, although its entries are much shorter;
    // "-" is a sign without digits.
    const RequiredCase cases[] = {
        {"read IP1 missing", false, "IP1", nullptr},
        {"read IP4 text", false, "IP4", "x", RowCheck::SlaveIp},
        {"read Type missing", false, "Type", nullptr},
        {"read Address_Mod missing", false, "Address_Mod", nullptr},
        {"read NPoint text", false, "NPoint", "", RowCheck::Points},
        {"read Address_Profi text", false, "Address_Profi", "-", RowCheck::Position},
        {"write IP2 missing", true, "IP2", nullptr},
        {"write Address_Mod text", true, "Address_Mod", "a1", RowCheck::Address},
        {"write NPoint missing", true, "NPoint", nullptr},
        {"write Address_Profi missing", true, "Address_Profi", nullptr},
        {"write Mnemonic missing", true, "Mnemonic", nullptr},
    };
    for (const RequiredCase& c : cases)
        expectRowFailure(false, c);
}

TEST(RequiredValues, ValuesTheirFieldsCannotHoldAreRefusedNotCut)
{
    // Current layout: each value one past its field or its check, and the types the list does
    // not know.
    const RequiredCase current[] = {
        {"Address_Mod", false, "Address_Mod", "70000", RowCheck::Address},
        {"Slave_ID", false, "Slave_ID", "256", RowCheck::SlaveId},
        {"Port", true, "Port", "70000", RowCheck::Port},
        {"IP octet", false, "IP3", "256", RowCheck::SlaveIp},
        {"negative IP octet", true, "IP1", "-1", RowCheck::SlaveIp},
        {"PollTime", false, "PollTime", "4294967296", RowCheck::PollTime},
        {"MaxError", true, "MaxError", "4294967299", RowCheck::MaxError},
        {"negative MaxError", false, "MaxError", "-1", RowCheck::MaxError},
        {"Address_Profi", false, "Address_Profi", "65536", RowCheck::Position},
        {"registers past the read function", false, "NPoint", "126", RowCheck::Points},
        {"unknown read type", false, "Type", "Coils", RowCheck::Type},
        {"blank read type", false, "Type", " ", RowCheck::Type},
        {"input status written", true, "Type", "Input Status", RowCheck::Type},
        {"input register written", true, "Type", "input register", RowCheck::Type},
    };
    for (const RequiredCase& c : current)
        expectRowFailure(true, c);
    // Older layout: every row.
    const RequiredCase older[] = {
        {"NPoint", false, "NPoint", "300", RowCheck::Points},
        {"Address_Profi", true, "Address_Profi", "300", RowCheck::Position},
        {"Address_Mod", true, "Address_Mod", "65536", RowCheck::Address},
        {"IP octet", false, "IP1", "256", RowCheck::SlaveIp},
        {"unknown read type", false, "Type", "Analog", RowCheck::Type},
        {"unknown write type", true, "Type", "Input Register", RowCheck::Type},
    };
    for (const RequiredCase& c : older)
        expectRowFailure(false, c);

    // Bit rows: the Start Bit of a coil row past its byte; coils up to the area's last bit
    // build, 2001 points are refused, on the current layout; the older one holds at most 255.
    struct BitCase {
        const char* deviceType;
        const char* bit;
        const char* points;
        bool builds;
    };
    // Start bits go from 0 to 7. Bit 7 with 1945 points ends at 7 + 1945 = 1952 bits, exactly the
    // 244 bytes of the area, so it still builds.
    const BitCase bits[] = {{"1", "65536", "1", false}, {"1", "8", "1", false},  {"1", "7", "1945", true},
                            {"1", "0", "2001", false},  {"0", "0", "255", true}, {"0", "0", "256", false}};
    for (const BitCase& c : bits) {
        SCOPED_TRACE(std::string(c.deviceType) + " Bit " + c.bit + " NPoint " + c.points);
        ImageConfiguration config;
        config.putParGen(parGenXml({{"Device_Type", c.deviceType}}));
        config.putSdo(sdoXml({readRow().set("Type", "Coil Status").set("Bit", c.bit).set("NPoint", c.points)}, {}));
        if (c.builds) {
            // Check and build are both asked, because a row accepted by only one of them would
            // break the agreement between the two.
            EXPECT_TRUE(config.checkLines().isEmpty());
            EXPECT_TRUE(config.build());
        } else {
            expectRefusedAsCheck(config, RefusedIn::Sdo);
        }
    }
}

TEST(RequiredValues, ParGenValuesTheirFieldsCannotHoldAreRefused)
{
    // What Set Communication shows is refused with its text; what it does not show with a text
    // that names the file, the element and what the image takes.
    struct Case {
        const char* deviceType;
        const char* element;
        const char* value;
        // Also decides where the file name comes from: a text given here must follow the path in
        // the same line, while a dialog text does not name the file.
        const char* says; // nullptr: the dialog's text
    };
    // TCP_TimeOut appears twice because its limit depends on the hardware: 4294967296 is one past
    // 32 bits on the current layout, 65536 one past 16 bits on the older one. The two flags take 0
    // and 1 only, and a text such as "yes" gets the same range message as a number outside it.
    const Case cases[] = {
        {"1", "TCP_Port", "70000", "TCP_Port is 70000; the image takes 0 to 65535"},
        {"1", "TCP_IP_2", "256", nullptr},
        {"1", "Profi_ID", "-1", nullptr},
        {"1", "TCP_TimeOut", "4294967296", nullptr},
        {"0", "TCP_TimeOut", "65536", nullptr},
        {"0", "Profi_NB_IN", "300", nullptr},
        {"0", "TCP_GA_4", "256", "TCP_GA_4 is 256; the image takes 0 to 255"},
        {"0", "Profi_Baud", "256", "Profi_Baud is 256; the image takes 0 to 255"},
        {"0", "TCP_Disconnect", "5", "TCP_Disconnect is 5; the image takes 0 to 1"},
        {"0", "TCP_Write_on_Data", "yes", "TCP_Write_on_Data is yes; the image takes 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.value);
        ImageConfiguration config;
        config.putParGen(parGenXml({{"Device_Type", c.deviceType}, {c.element, c.value}}));
        writeFile(config.bankPath(), "previous image");
        expectRefusedAsCheck(config, c.says ? RefusedIn::Named : RefusedIn::ParGen);
        const QString line = config.checkLines().value(0);
        if (c.says) {
            EXPECT_TRUE(line.startsWith(QDir::toNativeSeparators(config.ws.ctx->configuration.parGenPath()) + ": "))
                << line.toStdString();
            EXPECT_TRUE(line.contains(QLatin1String(c.says))) << line.toStdString();
        }
        EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
    }
    // A gateway that is off does not go into the image, so its octets are not looked at.
    ImageConfiguration config;
    // 999 fits no octet, yet the build passes, because with TCP_EN_GAT off the gateway bytes are
    // 255 whatever the elements hold.
    config.putParGen(parGenXml({{"TCP_EN_GAT", "0"}, {"TCP_GA_1", "999"}}));
    EXPECT_TRUE(config.build());
}

TEST(RequiredValues, ADisabledOlderRowWithABlankTypeKeepsTheHoldingRegisterCode)
{
    // The dialogs write such rows; their type was never checked, and their bytes stay.
    ImageConfiguration config;
    config.putParGen(parGenXml({{"Device_Type", "0"}}));
    config.putSdo(
        sdoXml({readRow().set("Enable", "N").set("Type", "")}, {writeRow().set("Enable", "N").set("Type", "")}));
    const Built built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    // The function code sits at a different place in each kind of entry: byte 4 of a read entry,
    // byte 8 of a write entry. The write entry starts after the 8-byte header and the one 9-byte
    // read entry, hence 8 + 9 + 8.
    EXPECT_EQ(int(built->bytes.at(8 + 4)), 3);
    EXPECT_EQ(int(built->bytes.at(8 + 9 + 8)), 3);
    // Enabled, the same blank type is refused, as the row check refuses it.
    config.putSdo(sdoXml({readRow().set("Type", "")}, {}));
    EXPECT_FALSE(config.build());
}

TEST(RequiredValues, OlderLayoutReadsEveryRowAndDefaultsOnlyTheWriteType)
{
    // A disabled row is still included, so its values are required as well.
    ImageConfiguration config;
    config.putParGen(parGenXml({{"Device_Type", "0"}}));
    // The empty IP3 is in a disabled row. The current layout would pass over it, but the older
    // image has an entry for this row too and needs its address.
    config.putSdo(sdoXml({readRow().set("Enable", "N").set("IP3", "")}, {}));
    expectRefusedAsCheck(config, RefusedIn::Sdo);
    EXPECT_TRUE(config.checkLines().value(0).startsWith(
        failureText(SdoList::Read, RowCheckFailure{1, RowCheck::SlaveIp, std::nullopt}, config.ws.ctx->messages)));

    // Nothing but the required values: the older layout reads no other attribute.
    Row read = readRow(), write = writeRow();
    for (const char* a : {"Enable", "Port", "Slave_ID", "PollTime", "OnChange", "MaxError", "Bit", "Swap"}) {
        read.drop(a);
        write.drop(a);
    }
    // Only the write row can do without Type; a read row that lacks it is refused in the older
    // cases above.
    write.drop("Type");
    config.putSdo(sdoXml({read}, {write}));
    const Built built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    // The older layout stores 3 for a write entry without Type, while the current one gives a
    // write function, 16 or 6, for the same row.
    EXPECT_EQ(int(built->bytes.at(8 + 9 + 8)), 3); // a write entry without Type: 3
}

TEST(RequiredValues, EveryParameterElementIsRequiredByTheOlderBuild)
{
    // The current layout has defaults for these elements; the older one has none, so leaving out
    // any single one must stop the build.
    const QStringList required = {
        "TCP_IP_1",    "TCP_IP_2",          "TCP_IP_3",    "TCP_IP_4", "TCP_SM_1",   "TCP_SM_2",    "TCP_SM_3",
        "TCP_SM_4",    "TCP_GA_1",          "TCP_GA_2",    "TCP_GA_3", "TCP_GA_4",   "TCP_Port",    "TCP_Disconnect",
        "TCP_TimeOut", "TCP_Write_on_Data", "TCP_CyclicT", "Profi_ID", "Profi_Baud", "Profi_NB_IN", "Profi_NB_OUT"};
    // The elements the dialog of that hardware does not show: their texts name the element.
    const QStringList hidden = {"TCP_GA_1",       "TCP_GA_2",          "TCP_GA_3",  "TCP_GA_4",
                                "TCP_Disconnect", "TCP_Write_on_Data", "Profi_Baud"};
    for (const QString& element : required) {
        // Each element is tried once left out and once as "7a", which starts like a number but is
        // none.
        for (bool missing : {true, false}) {
            SCOPED_TRACE(element.toStdString() + (missing ? " missing" : " 7a"));
            ImageConfiguration config;
            config.putParGen(missing ? parGenXml({{"Device_Type", "0"}}, {element})
                                     : parGenXml({{"Device_Type", "0"}, {element, "7a"}}));
            // A missing element is always named in the message. A bad value is named only if the
            // dialog has no text of its own for that element.
            const bool named = missing || hidden.contains(element);
            expectRefusedAsCheck(config, named ? RefusedIn::Named : RefusedIn::ParGen);
            if (!named)
                continue;
            const QString path = QDir::toNativeSeparators(config.ws.ctx->configuration.parGenPath());
            // The two flags are checked against their range of 0 to 1, so even a text that is no
            // number is answered with that range and not with "not an integer".
            const bool flag = element == "TCP_Disconnect" || element == "TCP_Write_on_Data";
            const QString expected = missing ? config.ws.ctx->msg(Msg::ImageElementMissing).arg(path, element)
                                             : path + ": the element " + element
                                                   + (flag ? " is 7a; the image takes 0 to 1" : " is not an integer");
            EXPECT_TRUE(config.checkLines().value(0).startsWith(expected))
                << config.checkLines().value(0).toStdString();
        }
    }
    // TCP_EN_GAT is not read for the older hardware.
    ImageConfiguration config;
    config.putParGen(parGenXml({{"Device_Type", "0"}}, {"TCP_EN_GAT"}));
    EXPECT_TRUE(config.build());
}

TEST(RequiredValues, MissingListsAndUnreadableFilesStopTheBuild)
{
    struct Case {
        const char* name;
        // Without a ParGen.xml the build takes the older layout, and a missing list must stop it
        // there as well.
        QByteArray parGen; // empty: no ParGen.xml
        QByteArray sdo;
        const char* expected;
        bool unreadable;
    };
    // Each document is well-formed and lacks one list, so the refusal comes from the missing
    // element and not from the parser.
    const QByteArray noOut = "<Serial_to_ProfiBus><ProfiBUS_IN/></Serial_to_ProfiBus>";
    const QByteArray noIn = "<Serial_to_ProfiBus><ProfiBUS_OUT/></Serial_to_ProfiBus>";
    const Case cases[] = {
        {"current, no ProfiBUS_OUT", parGenXml(), noOut, "the element ProfiBUS_OUT is missing", false},
        {"current, no ProfiBUS_IN", parGenXml(), noIn, "the element ProfiBUS_IN is missing", false},
        {"older, no ProfiBUS_OUT", parGenXml({{"Device_Type", "0"}}), noOut, "the element ProfiBUS_OUT is missing",
         false},
        {"older without ParGen.xml, no ProfiBUS_IN", {}, noIn, "the element ProfiBUS_IN is missing", false},
        {"sdo.xml not well-formed", parGenXml(), "<Serial_to_ProfiBus><ProfiBUS_IN>", "sdo.xml", true},
        {"ParGen.xml not well-formed", "<GeneralParameter><Device_Type>1</GeneralParameter>", sdoXml({}, {}),
         "ParGen.xml", true},
    };
    for (const Case& c : cases) {
        ImageConfiguration config;
        if (!c.parGen.isEmpty())
            config.putParGen(c.parGen);
        config.putSdo(c.sdo);
        const Built built = config.build();
        ASSERT_FALSE(built) << c.name;
        EXPECT_TRUE(built.error().text.contains(QLatin1String(c.expected)))
            << c.name << ": " << built.error().text.toStdString();
        // Compares in both directions: a broken file must give FileUnreadable, and a missing list
        // must give some other kind.
        EXPECT_EQ(built.error().kind == ErrorKind::FileUnreadable, c.unreadable) << c.name;
    }
}

// ---- limits ----

TEST(Limits, EachListTakesAtMost512Rows)
{
    // Both lists full: 1024 requests; the older image of them stays far below the device's
    // buffer. A 513th row, even a disabled one, is refused as check refuses it.
    for (bool current : {true, false}) {
        SCOPED_TRACE(current ? "current" : "older");
        std::vector<Row> reads(512, readRow());
        std::vector<Row> writes(512, writeRow());
        // Marks the very last row, so that finding 77 in record 1023 proves the rows arrived in
        // order up to the end.
        writes.back().set("Address_Profi", "77");
        ImageConfiguration config;
        config.putParGen(parGenXml({{"Device_Type", current ? "1" : "0"}}));
        config.putSdo(sdoXml(reads, writes));
        const Built built = config.build();
        ASSERT_TRUE(built) << built.error().text.toStdString();
        EXPECT_EQ(built->requestCount, 1024);
        if (current) {
            EXPECT_EQ(u32At(built->bytes, kBlock + 36), 1024u);
            EXPECT_EQ(u16At(built->bytes, 1023 * 32), 77u);
        } else {
            // An 8-byte header, 1024 entries of 9 bytes and 28 bytes of parameters make 9252.
            EXPECT_EQ(built->bytes.size(), 8 + 9 * 1024 + 28);
        }

        // The limit counts the rows in the list and not the requests they give: this one is
        // disabled, yet it makes 513 and the list is refused.
        writes.push_back(writeRow().set("Enable", "N"));
        config.putSdo(sdoXml(reads, writes));
        writeFile(config.bankPath(), "previous image");
        expectRefusedAsCheck(config, RefusedIn::Sdo);
        // Names the list, the number of rows found and the limit, in that order. The input list is
        // full as well but stays at 512, so it must not be the one named.
        EXPECT_EQ(config.checkLines().value(0),
                  config.ws.ctx->msg(Msg::SdoListTooLong).arg("ProfiBUS_OUT", "513", "512"));
        EXPECT_EQ(readFile(config.bankPath()), QByteArray("previous image"));
    }
}

// ---- writing ----

TEST(WriteImage, AMissingBinFolderIsReportedWithTheFileName)
{
    ImageConfiguration config;
    config.putParGen(parGenXml());
    const Built built = config.build();
    ASSERT_TRUE(built);
    // Removed only after the build has succeeded, so the failure below can come from the writing
    // alone.
    QDir(config.folder + "/bin").removeRecursively();
    const Result<> done = WriteDeviceImage(config.ws.ctx->configuration, *built, config.ws.ctx->messages);
    ASSERT_FALSE(done.ok());
    const QString& error = done.error();
    EXPECT_TRUE(error.contains("bank.bin")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(config.bankPath()));
}

TEST(WriteImage, ReplacesTheWholeFile)
{
    ImageConfiguration config;
    // Far longer than the new image, so if the old file were overwritten in place without being
    // shortened, its tail would show in the comparison.
    writeFile(config.bankPath(), QByteArray(50000, 'x'));
    const Built built = config.build(); // no files at all: the 8-byte older image
    ASSERT_TRUE(built);
    ASSERT_TRUE(WriteDeviceImage(config.ws.ctx->configuration, *built, config.ws.ctx->messages));
    // Without a ParGen.xml the 28 bytes of parameters are left out and only the header remains.
    EXPECT_EQ(readFile(config.bankPath()), hexBytes("08 00 00 00 08 00 00 00"));
}

TEST(RequiredValues, TheFirstMissingAddressPartIsReported)
{
    ImageConfiguration config;
    config.putParGen(parGenXml({{"Device_Type", "1"}}));
    // IP1 and IP4 are both missing; only the first is reported, so the message does not depend on
    // how many parts are absent.
    config.putSdo(sdoXml({readRow().drop("IP1").drop("IP4")}, {}));
    expectRefusedAsCheck(config, RefusedIn::Named);
    EXPECT_EQ(config.checkLines().value(0),
              config.ws.ctx->msg(Msg::SdoRowAttributeMissing).arg("1", "ProfiBUS_IN", "IP1"));
}

} // namespace
} // namespace marvex::test
