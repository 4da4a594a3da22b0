// The files of the PLC variable list for a sample configuration, against fixtures: PLCopen XML
// element by element and valid against its schema, the declarations and the CSV tag table
// byte for byte, the .xlsx tag table read back through LibreOffice Calc.
#include "AccessTestSupport.h"
#include "PlcTestSupport.h"
#include "XmlCompare.h"
#include "core/plc/PlcFiles.h"
#include "core/tables/ConfigurationLists.h"
#include "core/tables/Csv.h"

#include <QDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The sample's files were written at 2027-01-15 08:00 UTC with base addresses 256 and 64.
const QDateTime kCreated = QDateTime::fromSecsSinceEpoch(1800000000, QTimeZone::utc());
constexpr PlcBases kBases{256, 64};

struct PlcFilesTest : ::testing::Test {
    TempWorkspace ws;
    QString folder = ws.makeConfiguration(QStringLiteral("Plant A"));

    void SetUp() override
    {
        for (const char* file : {"ParGen.xml", "sdo.xml"})
            writeFile(QDir(folder).filePath(QLatin1String(file)),
                      fixture(QStringLiteral("core/plc/fixtures/sample/") + QLatin1String(file)));
    }

    PlcVariableList variables(PlcFormat format, PlcBases bases = kBases) const
    {
        const Result<ConfigurationLists> lists = loadConfigurationLists(ws.ctx->configuration, english());
        EXPECT_TRUE(lists) << (lists ? std::string() : lists.error().toStdString());
        const Expected<PlcVariableList, Error> vars =
            plcVariables(ws.ctx->configuration.name, lists->read, lists->write, lists->params, bases,
                         plcTargetOf(format), english());
        EXPECT_TRUE(vars) << (vars ? std::string() : vars.error().text.toStdString());
        return vars ? *vars : PlcVariableList{};
    }
};

TEST_F(PlcFilesTest, PlcOpenXmlOfTheSampleIsTheFixtureAndValid)
{
    const QByteArray xml = plcOpenXml(variables(PlcFormat::PlcOpen), kCreated, english());
    EXPECT_TRUE(sameXml(fixture(QStringLiteral("core/plc/fixtures/sample.xml")), xml));
    EXPECT_TRUE(validPlcOpen(xml));
}

TEST_F(PlcFilesTest, PlcOpenXmlIsValidForEveryShapeOfList)
{
    // No rows at all, and the hardware with jumper with bases at the top of the image.
    PlcVariableList empty;
    empty.configuration = QStringLiteral("2 <empty> & \"quoted\"");
    const QByteArray none = plcOpenXml(empty, kCreated, english());
    EXPECT_TRUE(validPlcOpen(none));
    EXPECT_NE(none.indexOf("<configuration name=\"Gateway_2_empty_quoted\""), -1) << none.constData();

    writeParGen(QDir(folder).filePath(QStringLiteral("ParGen.xml")),
                {{"Device_Type", "0"}, {"Profi_NB_IN", "32"}, {"Profi_NB_OUT", "16"}});
    EXPECT_TRUE(validPlcOpen(plcOpenXml(variables(PlcFormat::PlcOpen, {65536 - 32, 65536 - 16}), kCreated, english())));
}

TEST_F(PlcFilesTest, DeclarationsAndCsvTagTableOfTheSampleAreTheFixtures)
{
    EXPECT_EQ(QString::fromUtf8(structuredText(variables(PlcFormat::StructuredText), english())),
              QString::fromUtf8(fixture(QStringLiteral("core/plc/fixtures/sample.st"))));
    EXPECT_EQ(QString::fromUtf8(tagTableCsv(variables(PlcFormat::TagsCsv))),
              QString::fromUtf8(fixture(QStringLiteral("core/plc/fixtures/sample.csv"))));
}

TEST_F(PlcFilesTest, CsvTagTableRunsNoFormulaWhenOpened)
{
    QByteArray sdo = fixture(QStringLiteral("core/plc/fixtures/sample/sdo.xml"));
    sdo.replace("Mnemonic=\"Tank levels\"", "Mnemonic=\"=HYPERLINK(&quot;http://example.invalid&quot;)\"");
    sdo.replace("Mnemonic=\"Set point\"", "Mnemonic=\"-10 V set point\"");
    writeFile(QDir(folder).filePath(QStringLiteral("sdo.xml")), sdo);
    const QString csv = QString::fromUtf8(tagTableCsv(variables(PlcFormat::TagsCsv)));
    EXPECT_TRUE(csv.contains(QStringLiteral(
        "\r\nHYPERLINK_http_example_invalid_0,Plant A,Word,%IW256,\"'=HYPERLINK(\"\"http://example.invalid")))
        << csv.toStdString();
    EXPECT_TRUE(
        csv.contains(QStringLiteral("\r\nwrite_10_V_set_point,Plant A,Word,%QW64,\"'-10 V set point: write list")))
        << csv.toStdString();
}

TEST_F(PlcFilesTest, XlsxTagTableReadsBackThroughCalcWithTheSameRows)
{
#ifdef _WIN32
    GTEST_SKIP() << "LibreOffice Calc reads the workbook back on Linux";
#endif
    const PlcVariableList vars = variables(PlcFormat::TagsXlsx);
    const QString path = ws.path(QStringLiteral("Plant A tags.xlsx"));
    const Result<> written = writePlcFile(path, PlcFormat::TagsXlsx, vars, kCreated, english());
    ASSERT_TRUE(written) << written.error().toStdString();
    const Expected<QByteArray, QString> csv = workbookAsCsv(path);
    ASSERT_TRUE(csv) << csv.error().toStdString();
    const auto records = csv::parse(QString::fromUtf8(*csv), QLatin1Char(','));
    ASSERT_TRUE(records);
    std::vector<QStringList> rows;
    for (const csv::Record& r : *records)
        rows.push_back(r.fields);
    EXPECT_EQ(rows, tagTableRows(vars));
    EXPECT_EQ(rows.size(), vars.variables.size() + 1);
}

TEST_F(PlcFilesTest, WriteFailsWithTheReasonAndLeavesNothing)
{
    const QString path = ws.path(QStringLiteral("no such folder/tags"));
    for (PlcFormat format : {PlcFormat::PlcOpen, PlcFormat::StructuredText, PlcFormat::TagsCsv, PlcFormat::TagsXlsx}) {
        if (!plcFormatAvailable(format))
            continue;
        const Result<> written =
            writePlcFile(path + plcFileExtension(format), format, variables(format), kCreated, english());
        ASSERT_FALSE(written);
        EXPECT_TRUE(written.error().contains(QStringLiteral("no such folder"))) << written.error().toStdString();
    }
    EXPECT_FALSE(QDir(ws.path(QStringLiteral("no such folder"))).exists());
}

TEST(PlcFormats, NamesAddressesAndTargets)
{
    EXPECT_EQ(plcFormatOf(QStringLiteral("plcopen"), QStringLiteral("a.xml")), PlcFormat::PlcOpen);
    EXPECT_EQ(plcFormatOf(QStringLiteral("st"), QStringLiteral("a.txt")), PlcFormat::StructuredText);
    EXPECT_EQ(plcFormatOf(QStringLiteral("tags"), QStringLiteral("a.xlsx")), PlcFormat::TagsXlsx);
    EXPECT_EQ(plcFormatOf(QStringLiteral("tags"), QStringLiteral("a.CSV")), PlcFormat::TagsCsv);
    EXPECT_EQ(plcFormatOf(QStringLiteral("PLCopen"), QStringLiteral("a.xml")), std::nullopt);

    const struct {
        PlcArea area;
        PlcType type;
        std::int64_t byte;
        int bit;
        const char* wordIndexed;
        const char* byteAddressed;
    } cases[] = {
        {PlcArea::Input, PlcType::Word, 256, 0, "%IW128", "%IW256"},
        {PlcArea::Output, PlcType::WordArray, 2, 0, "%QW1", "%QW2"},
        {PlcArea::Input, PlcType::Byte, 257, 0, "%IB257", "%IB257"},
        {PlcArea::Input, PlcType::Bool, 260, 3, "%IX260.3", "%I260.3"},
        {PlcArea::Output, PlcType::Bool, 0, 7, "%QX0.7", "%Q0.7"},
    };
    for (const auto& c : cases) {
        PlcVariable v;
        v.area = c.area;
        v.type = c.type;
        v.byte = c.byte;
        v.bit = c.bit;
        EXPECT_EQ(plcAddress(v, true), QLatin1String(c.wordIndexed));
        EXPECT_EQ(plcAddress(v, false), QLatin1String(c.byteAddressed));
    }
}

} // namespace
} // namespace marvex::test
