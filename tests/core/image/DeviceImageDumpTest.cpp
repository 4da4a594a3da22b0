// How the dump tells the two layouts of bank.bin apart and what it says of the records in use.
#include "ImageTestSupport.h"
#include "core/image/DeviceImageDump.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

using Layout = DeviceImage::Layout;

TEST(DumpLayout, TellsTheLayoutsApart)
{
    const QByteArray header1 = hexBytes("08 00 00 00 11 00 00 00") + QByteArray(9, '\1');
    const QByteArray params1 = fixture("core/image/fixtures/older_one_row/bank.bin").mid(17); // counts 1 + 0
    QByteArray params2 = params1;
    params2[22] = 2; // read count 2 for one entry
    // 7282 entries and no parameter block: 65546 bytes, longer than the device's buffer.
    QByteArray tooLong = hexBytes("08 00 00 00 0A 00 01 00");
    tooLong.resize(65546, '\0');
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<Layout> layout;
    };
    const Case cases[] = {
        {"34816 zero bytes", QByteArray(34816, '\0'), Layout::Current},
        {"header only", hexBytes("08 00 00 00 08 00 00 00"), Layout::Older},
        {"one entry, no parameters", header1, Layout::Older},
        {"one entry and parameters", header1 + params1, Layout::Older},
        {"counts that do not match", header1 + params2, std::nullopt},
        {"one byte short", (header1 + params1).chopped(1), std::nullopt},
        {"first word not 8", hexBytes("09 00 00 00 08 00 00 00"), std::nullopt},
        {"entries not whole", hexBytes("08 00 00 00 0A 00 00 00 00 00"), std::nullopt},
        {"34815 bytes", QByteArray(34815, '\0'), std::nullopt},
        {"longer than 65536 bytes", tooLong, std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectImageLayout(c.bytes), c.layout) << c.name;
        // Bytes of neither layout are not decoded.
        const Result<ImageDescription> d = describeDeviceImage(c.bytes, test::english());
        EXPECT_EQ(d.ok(), c.layout.has_value()) << c.name;
        if (!d) {
            EXPECT_TRUE(d.error().startsWith(QStringLiteral("not a device image: %1 bytes").arg(c.bytes.size())))
                << c.name << ": " << d.error().toStdString();
        }
    }
}

TEST(DumpLayout, DescribesEveryRequestRecordThatIsInUse)
{
    // 1024 requests: every record is described, none beyond.
    ImageConfiguration config;
    config.putParGen(parGenXml());
    config.putSdo(sdoXml(std::vector<Row>(512, readRow()), std::vector<Row>(512, writeRow())));
    const Expected<DeviceImage, Error> built = config.build();
    ASSERT_TRUE(built) << built.error().text.toStdString();
    const Result<ImageDescription> d = describeDeviceImage(built->bytes, test::english());
    ASSERT_TRUE(d) << d.error().toStdString();
    EXPECT_TRUE(d->checksumRight);
    EXPECT_EQ(d->text.count(QStringLiteral("\nrecord ")), 1024);
    EXPECT_TRUE(d->text.contains("\nrecord 1023: ") && d->text.contains("(write single holding register)"));
}

} // namespace
} // namespace marvex::test
