// marvex-cli plc: the three formats of the sample configuration as the fixtures hold them, the
// .xlsx tag table through Calc, and the refusals with their exit codes.
#include "AccessTestSupport.h"
#include "PlcTestSupport.h"
#include "XmlCompare.h"
#include "core/tables/Csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Each test starts from a copy of the sample configuration, under a name with a blank in it, and
// may change or remove its files freely. The expected files were made from the same sample, so
// they match as long as the time and the base addresses do too.
struct CliPlc : ::testing::Test {
    void SetUp() override
    {
        folder = ws.makeConfiguration(QStringLiteral("Plant A"));
        for (const char* file : {"ParGen.xml", "sdo.xml"})
            writeFile(QDir(folder).filePath(QLatin1String(file)),
                      fixture(QStringLiteral("core/plc/fixtures/sample/") + QLatin1String(file)));
        // The files record this time (2027-01-15 08:00 UTC), as the fixtures do.
        qputenv("SOURCE_DATE_EPOCH", "1800000000");
    }
    // The environment belongs to the whole test program, so without this the fixed time would
    // reach tests that run later.
    void TearDown() override { qunsetenv("SOURCE_DATE_EPOCH"); }
    CliResult plc(const QStringList& args)
    {
        return runCli(ws.path(), QStringList{QStringLiteral("plc"), QStringLiteral("Plant A")} + args);
    }
    QString out(const QString& name) const { return ws.path(name); }
    // One base is decimal and the other hexadecimal, 0x40 being 64, so both ways of writing a
    // number are covered. The expected files contain addresses counted from these bases.
    const QStringList kBases{QStringLiteral("--input-base"), QStringLiteral("256"), QStringLiteral("--output-base"),
                             QStringLiteral("0x40")};

    TempWorkspace ws;
    QString folder;
};

TEST_F(CliPlc, WritesEachFormatOfTheSample)
{
    const CliResult xml = plc(QStringList{QStringLiteral("plcopen"), out(QStringLiteral("plant.xml"))} + kBases);
    ASSERT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    // The path is all that goes to stdout, in the platform's own separators.
    EXPECT_EQ(xml.out, QDir::toNativeSeparators(out(QStringLiteral("plant.xml"))).toUtf8() + '\n');
    // A comparison byte for byte, which is possible because SOURCE_DATE_EPOCH fixes the time that
    // the file records.
    EXPECT_EQ(readFile(out(QStringLiteral("plant.xml"))), fixture(QStringLiteral("core/plc/fixtures/sample.xml")));
    EXPECT_TRUE(validPlcOpen(readFile(out(QStringLiteral("plant.xml")))));

    const CliResult st = plc(QStringList{QStringLiteral("st"), out(QStringLiteral("plant.st"))} + kBases);
    ASSERT_EQ(st.exitCode, 0) << st.err.toStdString();
    EXPECT_EQ(readFile(out(QStringLiteral("plant.st"))), fixture(QStringLiteral("core/plc/fixtures/sample.st")));

    // For tags, the extension of the file chooses between CSV and a workbook, and capitals make no
    // difference.
    const CliResult csv = plc(QStringList{QStringLiteral("tags"), out(QStringLiteral("plant.CSV"))} + kBases);
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(readFile(out(QStringLiteral("plant.CSV"))), fixture(QStringLiteral("core/plc/fixtures/sample.csv")));

#ifndef _WIN32
    // The workbook holds the rows of the CSV table.
    const CliResult xlsx = plc(QStringList{QStringLiteral("tags"), out(QStringLiteral("plant.xlsx"))} + kBases);
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err.toStdString();
    const Expected<QByteArray, QString> calc = workbookAsCsv(out(QStringLiteral("plant.xlsx")));
    ASSERT_TRUE(calc) << calc.error().toStdString();
    // Both tables are parsed and compared by field, so quoting and line endings do not matter.
    // mid(3) leaves out the first three bytes of the expected file, the length of a UTF-8 byte
    // order mark, which would otherwise stick to the first heading.
    const auto fromCalc = csv::parse(QString::fromUtf8(*calc), QLatin1Char(','));
    const auto expected =
        csv::parse(QString::fromUtf8(fixture(QStringLiteral("core/plc/fixtures/sample.csv")).mid(3)), QLatin1Char(','));
    ASSERT_TRUE(fromCalc && expected);
    // The loop below uses one index for both tables, so the test has to stop here if they differ
    // in length.
    ASSERT_EQ(fromCalc->size(), expected->size());
    for (std::size_t i = 0; i < expected->size(); ++i)
        EXPECT_EQ((*fromCalc)[i].fields, (*expected)[i].fields) << "row " << i;
#endif
}

TEST_F(CliPlc, AConfigurationWithoutRowsGivesAFileWithoutVariablesAndSaysSo)
{
    // A missing sdo.xml means empty lists and is no error, unlike one that is there but cannot be
    // read, at the end of the next test. The bases are left out here, so they are optional.
    QFile::remove(QDir(folder).filePath(QStringLiteral("sdo.xml")));
    const CliResult r = plc({QStringLiteral("plcopen"), out(QStringLiteral("empty.xml"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QByteArray("No enabled row: the file holds no variable.\n"));
    EXPECT_TRUE(validPlcOpen(readFile(out(QStringLiteral("empty.xml")))));
}

TEST_F(CliPlc, RefusalsAndTheirExitCodes)
{
    // The cases that could write a file at all share this one name or use the existing file, so
    // two checks after the loop are enough for all of them.
    const QString target = out(QStringLiteral("plant.st"));
    writeFile(out(QStringLiteral("exists.st")), "earlier file");
    // "1k" is no number and is a usage error, exit code 2. "-2" is a number, so it gets as far as
    // the range check and exits with 1. The limits follow from the size of each area: 65520 leaves
    // 16 bytes up to 65536, and 65504 leaves 32.
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
        const char* err;
    } cases[] = {
        {"an unknown format", {QStringLiteral("iec"), target}, 2, "FORMAT must be plcopen, st or tags, not \"iec\""},
        {"no file", {QStringLiteral("st")}, 2, "FILE"},
        {"a base that is no number",
         {QStringLiteral("st"), target, QStringLiteral("--input-base"), QStringLiteral("1k")},
         2,
         "--input-base takes a number, not \"1k\""},
        {"a base past the image",
         {QStringLiteral("st"), target, QStringLiteral("--output-base"), QStringLiteral("65521")},
         1,
         "The output area's base address must be between 0 and 65520"},
        {"a negative base",
         {QStringLiteral("st"), target, QStringLiteral("--input-base"), QStringLiteral("-2")},
         1,
         "The input area's base address must be between 0 and 65504"},
        {"an existing file", {QStringLiteral("st"), out(QStringLiteral("exists.st"))}, 1, "--force replaces it"},
        {"a folder that does not exist",
         {QStringLiteral("st"), out(QStringLiteral("none/plant.st"))},
         2,
         "The PLC variables were not written to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = plc(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(readFile(out(QStringLiteral("exists.st"))), QByteArray("earlier file"));
    ws.speak("German");
    EXPECT_EQ(plc({QStringLiteral("st"), out(QStringLiteral("exists.st"))}).err.toStdString(),
              (QDir::toNativeSeparators(out(QStringLiteral("exists.st")))
               + QStringLiteral(": die Datei existiert; --force ersetzt sie\n"))
                  .toStdString());
    // The language was set through the workspace's settings; with the file gone, the messages
    // compared below are in English again.
    QFile::remove(ws.path(QStringLiteral("Marvex.xml")));

    // Lists that fail the checks give no file; every failing check is named.
    QByteArray sdo = readFile(QDir(folder).filePath(QStringLiteral("sdo.xml")));
    // Byte 31 is the last of the 32 bytes of the input area, so a row that needs more than one
    // byte no longer fits there.
    sdo.replace("Address_Profi=\"24\"", "Address_Profi=\"31\"");
    writeFile(QDir(folder).filePath(QStringLiteral("sdo.xml")), sdo);
    const CliResult invalid = plc({QStringLiteral("st"), target});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_EQ(invalid.err,
              QByteArray("Error row 7!! [Modbus Read] Too many bytes to save starting from the Position indicate\n"));
    EXPECT_FALSE(QFileInfo::exists(target));

    // A file that cannot be read is no list at all.
    writeFile(QDir(folder).filePath(QStringLiteral("sdo.xml")), "<Serial_to_ProfiBus>");
    // The element is never closed, so the file cannot be read and the exit code is 2, not the 1 of
    // a list that was read and failed its checks.
    const CliResult unreadable = plc({QStringLiteral("st"), target});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
} // namespace marvex::test
