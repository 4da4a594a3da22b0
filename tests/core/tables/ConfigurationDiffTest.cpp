// The diff of two configurations (ParGen.xml values, then rows by position and field) and of
// two device images (decoded fields by record and name).
#include "AccessTestSupport.h"
#include "ImageTestSupport.h"
#include "core/image/DeviceImageDump.h"
#include "core/tables/ConfigurationDiff.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// A and B are made to differ in every way a line can report: a changed value, a value set on one
// side only, changed fields of a row, and a row that only one side has.
TEST(ConfigurationDiff, ParametersThenRowsAddedRemovedAndChanged)
{
    TempWorkspace ws;
    ws.makeConfiguration(QStringLiteral("B"));
    // Making a configuration also makes it the active one, so B has to be copied out before A is
    // made and takes its place.
    const ActiveConfiguration b = ws.ctx->configuration;
    ws.makeConfiguration(QStringLiteral("A"));
    const ActiveConfiguration a = ws.ctx->configuration;

    writeParGen(a.parGenPath(), {{"Device_Type", "1"}, {"TCP_Port", "502"}});
    // A does not set Profi_NB_IN, yet the expected line reads "244" -> "100": a value missing from
    // one file is compared by its default. Device_Type is equal on both sides and gives no line.
    writeParGen(b.parGenPath(), {{"Device_Type", "1"}, {"TCP_Port", "503"}, {"Profi_NB_IN", "100"}});
    RequestTable readA(SdoList::Read), writeA(SdoList::Write), readB(SdoList::Read), writeB(SdoList::Write);
    setValidRow(readA, 1);
    setValidRow(readA, 2);
    setValidRow(writeA, 1);
    setValidRow(readB, 1);
    setValidRow(readB, 2);
    // The address is compared by its four parts, so only IP4 is reported. The Mnemonic of a single
    // blank counts as a change: texts are not trimmed before they are compared.
    setRow(readB, 2, {{R_NPoint, "4"}, {R_IP, "192.168.1.11"}, {R_Mnemonic, " "}});
    setValidRow(readB, 3);
    // A disabled row is compared like any other and appears in full, with Enable=N.
    setRow(readB, 3, {{R_Enable, "N"}});
    // The diff reads the saved files and not these tables, so both have to be on disk before it
    // runs.
    ASSERT_TRUE(saveRequestTables(a.sdoPath(), readA, writeA));
    ASSERT_TRUE(saveRequestTables(b.sdoPath(), readB, writeB));

    const Result<QStringList> lines = diffConfigurations(a, b, english());
    ASSERT_TRUE(lines) << lines.error().toStdString();
    // Fields follow the order of the columns, not that in which they were set above: IP4 comes
    // before NPoint. A row on one side only lists all its fields, and OnChange appears in the
    // write list alone.
    EXPECT_EQ(*lines,
              (QStringList{
                  "ParGen.xml, TCP_Port: \"502\" -> \"503\"",
                  "ParGen.xml, Profi_NB_IN: \"244\" -> \"100\"",
                  "read list, row 2, IP4: \"10\" -> \"11\"",
                  "read list, row 2, NPoint: \"1\" -> \"4\"",
                  "read list, row 2, Mnemonic: \"m\" -> \" \"",
                  // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a long line is written in pieces
                  "read list, row 3: only in B (Enable=N, IP1=192, IP2=168, IP3=1, IP4=10, Port=502, Slave_ID=1, "
                  "Type=Holding Register, Address_Mod=0, NPoint=1, PollTime=1000, MaxError=0, Address_Profi=0, Bit=0, "
                  "Swap=Y, Mnemonic=m)",
                  "write list, row 1: only in A (Enable=Y, IP1=192, IP2=168, IP3=1, IP4=10, Port=502, Slave_ID=1, "
                  "Type=Holding Register, Address_Mod=0, NPoint=1, PollTime=1000, OnChange=N, MaxError=0, "
                  "Address_Profi=0, Bit=0, Swap=Y, Mnemonic=m)",
              }));

    // No difference is a success with an empty list, which a caller can tell apart from a failure.
    const Result<QStringList> same = diffConfigurations(a, a, english());
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->isEmpty()) << same->join('\n').toStdString();

    // A file cut off in the middle must give an error; read as an empty list it would report the
    // rows of A as removed.
    writeFile(b.sdoPath(), "<Serial_to_ProfiBus><ProfiBUS_IN>");
    EXPECT_FALSE(diffConfigurations(a, b, english()));
}

// A gtest ASSERT needs a function that returns void, so failures are recorded with EXPECT and the
// function goes on with empty bytes or an empty image instead of reading a missing result.
DecodedImage imageOf(const ImageConfiguration& c)
{
    const Expected<DeviceImage, Error> built = c.build();
    EXPECT_TRUE(built);
    const Result<DecodedImage> decoded = decodeDeviceImage(built ? built->bytes : QByteArray(), test::english());
    EXPECT_TRUE(decoded);
    return decoded ? *decoded : DecodedImage{};
}

TEST(ImageDiff, DecodedFieldsByRecordAndName)
{
    ImageConfiguration c;
    c.putParGen(parGenXml());
    c.putSdo(sdoXml({readRow()}, {writeRow()}));
    const DecodedImage before = imageOf(c);
    EXPECT_TRUE(diffImages(before, before, english()).isEmpty());

    c.putParGen(parGenXml({{"TCP_TimeOut", "1500"}}));
    // Three changes for the lines below: a shorter poll time in record 0, a second write request
    // that becomes record 2, and the timeout above. The untouched record 1 gives no line.
    c.putSdo(sdoXml({readRow().set("PollTime", "250")}, {writeRow(), writeRow().set("Address_Profi", "2")}));
    const DecodedImage after = imageOf(c);
    const QStringList lines = diffImages(before, after, english());
    // The records of A in order, then those only in B.
    EXPECT_EQ(lines.value(0), QStringLiteral("record 0, poll_time_ms: \"1000\" -> \"250\""));
    EXPECT_EQ(lines.value(1), QStringLiteral("general block, answer_timeout_ms: \"1000\" -> \"1500\""));
    // Nobody set this field: it follows from the added write request.
    EXPECT_EQ(lines.value(2), QStringLiteral("general block, requests_in_use: \"2\" -> \"3\""));
    // The checksum moves with the other contents, so only the start of the line is compared and
    // the test does not depend on its value.
    EXPECT_TRUE(lines.value(3).startsWith(QStringLiteral("general block, checksum: ")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(
        lines.value(4).startsWith(QStringLiteral("record 2: only in B (position=2, start_bit=0, poll_time_ms=1000,")))
        << lines.join('\n').toStdString();
    // Rules out further lines. QStringList::value gives an empty string for an index past the end,
    // so a list that is too short fails the checks above instead of breaking off the test.
    EXPECT_EQ(lines.size(), 5);

    // The older layout: the layout change comes first, then records of either image alone.
    c.putParGen(parGenXml({{"Device_Type", "0"}}));
    const QStringList layouts = diffImages(before, imageOf(c), english());
    EXPECT_EQ(layouts.value(0), QStringLiteral("image, layout: \"current\" -> \"older\""));
    EXPECT_TRUE(std::any_of(layouts.begin(), layouts.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("general block: only in A (answer_timeout_ms=1000, requests_in_use=2,"));
    })) << layouts.join('\n').toStdString();
    // Each layout has blocks the other lacks, so they are listed whole on one side. Their place
    // among the other lines is left open here; only the layout line has to be first.
    EXPECT_TRUE(layouts.contains(QStringLiteral("header: only in B (first_entry_offset=8, parameter_block_offset=35)")))
        << layouts.join('\n').toStdString();
}

} // namespace
} // namespace marvex::test
