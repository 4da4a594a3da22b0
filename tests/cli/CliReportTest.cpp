// marvex-cli report: the commissioning record read back with pdftotext (every row's Mnemonic and
// address, the image's checksum, the signals, the run), lists of 512 rows across pages with
// their heading on each, the language in use, and the refusals with their exit codes.
#include "TestSupport.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/tables/ConfigurationLists.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// The text of the PDF as pdftotext lays it out, a form feed between pages; ligatures (the fi of
// Configuration) as their letters.
QString pdfText(const QString& pdf)
{
    QProcess p;
    // The dash as output name sends the text to standard output, so no second file is written.
    // -layout keeps a table row on one text line, and lineWith needs that to find a row's cells
    // together.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started. Either way the caller
    // gets an empty text, which a test can check before it searches.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Each entry is a code point of its own, so the order of the replacements does not matter.
    // Without them a search for a word set with a ligature would miss it.
    for (const auto& [ligature, letters] :
         {std::pair{u"\uFB00", "ff"}, std::pair{u"\uFB01", "fi"}, std::pair{u"\uFB02", "fl"},
          std::pair{u"\uFB03", "ffi"}, std::pair{u"\uFB04", "ffl"}})
        text.replace(QString::fromUtf16(ligature), QLatin1String(letters));
    return text;
}

#ifdef _WIN32
#define MARVEX_NEEDS_PDFTOTEXT() GTEST_SKIP() << "pdftotext reads the record back on Linux"
#else
// A macro rather than a function, because ASSERT_FALSE, like GTEST_SKIP, returns only from the
// function it stands in, and it has to end the test body itself. Off Windows a missing tool is a
// failure and not a skip.
#define MARVEX_NEEDS_PDFTOTEXT()                                                                                       \
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())                                \
        << "pdftotext is missing: install poppler-utils (scripts/setup does)"
#endif

// Read signals lie in the input area and write signals in the output area, so the first test
// expects %IW0 and %IW4 for the first two and %QX2.7 for the coil. These places follow from the
// addresses here and the sample sdo.xml together.
const char* kSignals = R"(<Signals>
<Signal Name="Tank1_Level" List="read" Slave="10.1.2.3" Unit="7" Table="holding register" Address="100" Type="INT16" Scale="0.1" Units="m"/>
<Signal Name="Flow_In" List="read" Slave="10.1.2.3" Unit="7" Table="input register" Address="16" Type="UINT16"/>
<Signal Name="Valve_Cmd" List="write" Slave="10.1.2.3" Unit="7" Table="coil" Address="6" Type="BOOL"/>
</Signals>
)";

// googletest makes a new object for each test, so a test starts from its own workspace and may
// rewrite or remove files in the folder without touching another test.
struct CliReport : ::testing::Test {
    void SetUp() override
    {
        folder = ws.makeConfiguration(QStringLiteral("Plant A"));
        for (const char* file : {"ParGen.xml", "sdo.xml"})
            writeFile(inFolder(QLatin1String(file)),
                      fixture(QStringLiteral("core/plc/fixtures/sample/") + QLatin1String(file)));
        writeFile(inFolder(QStringLiteral("signals.xml")), kSignals);
    }
    QString inFolder(const QString& name) const { return QDir(folder).filePath(name); }
    CliResult report(const QStringList& args) const
    {
        return runCli(ws.path(), QStringList{QStringLiteral("report"), QStringLiteral("Plant A")} + args);
    }
    // Writes the record into name and gives its text.
    QString written(const QString& name, const QStringList& options = {}) const
    {
        // EXPECT and not ASSERT, since the ASSERT macros cannot be used in a function that returns
        // a value. If the report is refused and no file is there, pdftotext fails and the text
        // comes back empty.
        const CliResult r = report(QStringList{ws.path(name)} + options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QDir::toNativeSeparators(ws.path(name)).toUtf8() + '\n');
        return pdfText(ws.path(name));
    }
    ConfigurationLists lists() const
    {
        const ActiveConfiguration configuration{QStringLiteral("Plant A"), folder};
        Result<ConfigurationLists> read = loadConfigurationLists(configuration, english());
        EXPECT_TRUE(read) << read.error().toStdString();
        return read ? std::move(*read) : ConfigurationLists{};
    }

    TempWorkspace ws;
    QString folder;
};

// The line of the text that holds needle (the first), empty for none.
QString lineWith(const QString& text, const QString& needle)
{
    // A substring search that stops at the first hit, so a needle must not be the start of a
    // longer text: for row 1 a caller asks for "Modbus Read 1 " with its space, which "Modbus Read
    // 10" does not match.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            return line;
    return {};
}

TEST_F(CliReport, ReadsBackEveryRowTheImageTheGsdFileAndTheSignals)
{
    MARVEX_NEEDS_PDFTOTEXT();
    const QString text = written(QStringLiteral("record.pdf"));
    ASSERT_FALSE(text.isEmpty());

    const ConfigurationLists read = lists();
    for (const RequestTable* table : {&read.read, &read.write})
        for (int n = 1; n <= table->listLength(); ++n) {
            SCOPED_TRACE(n);
            // An empty needle is contained in every line, so lineWith would give the first line of
            // the text for a row without a Mnemonic.
            if (table->text(n, R_Mnemonic).isEmpty())
                continue;
            const QString line = lineWith(text, table->text(n, R_Mnemonic));
            EXPECT_TRUE(line.contains(table->text(n, R_Address_Mod))) << line.toStdString();
        }
    EXPECT_TRUE(lineWith(text, QStringLiteral("switched off")).contains(QStringLiteral("disabled")));
    EXPECT_FALSE(lineWith(text, QStringLiteral("Tank levels")).contains(QStringLiteral("disabled")));

    // The image build writes the bytes the record names.
    ASSERT_EQ(runCli(ws.path(), {QStringLiteral("build"), QStringLiteral("Plant A")}).exitCode, 0);
    // The record was written before this build. Its SHA-256, in the lower-case digits toHex()
    // gives, and its size must still be those of the file, so report and build have to make the
    // same bytes from the same lists.
    const QByteArray image = readFile(inFolder(QStringLiteral("bin/bank.bin")));
    EXPECT_TRUE(
        text.contains(QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex())));
    EXPECT_TRUE(lineWith(text, QStringLiteral("Size")).contains(QStringLiteral("%1 bytes").arg(image.size())));
    EXPECT_TRUE(lineWith(text, QStringLiteral("File name")).contains(QStringLiteral("Plant A.gsd")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("Ident number")).contains(QStringLiteral("0xAFF7")));
    EXPECT_TRUE(
        lineWith(text, QStringLiteral("Area sizes")).contains(QStringLiteral("input 32 bytes, output 16 bytes")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("IP ADDRESS")).contains(QStringLiteral("10.1.2.3")));

    // Each signal with its place and PLC address.
    for (const auto& [name, address] :
         {std::pair{"Tank1_Level", "%IW0"}, std::pair{"Flow_In", "%IW4"}, std::pair{"Valve_Cmd", "%QX2.7"}})
        EXPECT_TRUE(lineWith(text, QLatin1String(name)).contains(QLatin1String(address)))
            << lineWith(text, QLatin1String(name)).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PLC variables")));

    // Every page carries the configuration and its number of the whole.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // pdftotext ends each page, the last one too, with a form feed, so the empty part after it was
    // skipped; kept, it would count as a page and make the expected total one too high.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Configuration Plant A"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()))) << p;
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Commissioning engineer")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Customer")));
}

TEST_F(CliReport, ListsOf512RowsRunOverPagesWithTheirHeadingOnEach)
{
    MARVEX_NEEDS_PDFTOTEXT();
    // One bit a row: 512 rows fill 64 bytes of each area.
    QByteArray parGen = readFile(inFolder(QStringLiteral("ParGen.xml")));
    // The replacements work on the exact text of the sample and change nothing when that text is
    // not found. The larger areas are needed because 32 and 16 bytes hold 256 and 128 bits, fewer
    // than the 512 of each list.
    parGen.replace("<Profi_NB_IN>32</Profi_NB_IN>", "<Profi_NB_IN>64</Profi_NB_IN>");
    parGen.replace("<Profi_NB_OUT>16</Profi_NB_OUT>", "<Profi_NB_OUT>64</Profi_NB_OUT>");
    writeFile(inFolder(QStringLiteral("ParGen.xml")), parGen);
    QByteArray sdo = "<Serial_to_ProfiBus>\n";
    for (const auto& [element, type, prefix] :
         {std::tuple{"ProfiBUS_IN", "Input Status", "R"}, std::tuple{"ProfiBUS_OUT", "Coil Status", "W"}}) {
        sdo += QByteArray("  <") + element + ">\n";
        // Consecutive rows take consecutive bits: i = 10 gives address 4010, byte 10 / 8 = 1, bit
        // 10 % 8 = 2 and Mnemonic R_011, and i = 511 gives address 4511, byte 63, bit 7 and R_512,
        // the last bit of the area.
        for (int i = 0; i < 512; ++i)
            sdo += QStringLiteral("    <row Enable=\"Y\" IP1=\"10\" IP2=\"1\" IP3=\"2\" IP4=\"3\" Port=\"502\" "
                                  "Slave_ID=\"1\" Type=\"%1\" Address_Mod=\"%2\" NPoint=\"1\" PollTime=\"100\" "
                                  "OnChange=\"N\" MaxError=\"0\" Address_Profi=\"%3\" Bit=\"%4\" Swap=\"N\" "
                                  "Mnemonic=\"%5_%6\"/>\n")
                       .arg(QLatin1String(type))
                       .arg(4000 + i)
                       .arg(i / 8)
                       .arg(i % 8)
                       .arg(QLatin1String(prefix))
                       .arg(i + 1, 3, 10, QLatin1Char('0'))
                       .toUtf8();
        sdo += QByteArray("  </") + element + ">\n";
    }
    writeFile(inFolder(QStringLiteral("sdo.xml")), sdo + "</Serial_to_ProfiBus>\n");
    // The sample's signals belong to unit 7 at addresses 6, 16 and 100, while the new rows ask
    // unit 1 from address 4000 on, so none of them would be carried.
    QFile::remove(inFolder(QStringLiteral("signals.xml")));

    const QString text = written(QStringLiteral("large.pdf"));
    ASSERT_FALSE(text.isEmpty());
    for (const char* prefix : {"R", "W"})
        for (int i = 0; i < 512; ++i) {
            // Three digits with leading zeros keep one Mnemonic from being the start of another,
            // as R_1 would be of R_10, so lineWith cannot hit a wrong row.
            const QString mnemonic =
                QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i + 1, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(lineWith(text, mnemonic).contains(QString::number(4000 + i))) << mnemonic.toStdString();
        }
    // Each list takes several pages, and each of them starts with the list's heading.
    int tablePages = 0;
    for (const QString& page : text.split(QLatin1Char('\f'))) {
        if (!page.contains(QStringLiteral("R_")) && !page.contains(QStringLiteral("W_")))
            continue;
        ++tablePages;
        EXPECT_TRUE(lineWith(page, QStringLiteral("Slave IP Address")).contains(QStringLiteral("Mnemonic")))
            << page.left(400).toStdString();
    }
    EXPECT_GE(tablePages, 4);
}

TEST_F(CliReport, AddsARunOfThisConfigurationInTheLanguageInUse)
{
    MARVEX_NEEDS_PDFTOTEXT();
    // Every slave sent to a port of 127.0.0.1 where nothing listens: each request errs.
    const CliResult run =
        runCli(ws.path(), {QStringLiteral("simulate"), QStringLiteral("Plant A"), QStringLiteral("--seconds"),
                           QStringLiteral("0.4"), QStringLiteral("--json"), QStringLiteral("--slave"),
                           QStringLiteral("10.1.2.3=127.0.0.1:9"), QStringLiteral("--slave"),
                           QStringLiteral("192.168.1.20:1502=127.0.0.1:9"), QStringLiteral("--slave"),
                           QStringLiteral("192.168.1.21=127.0.0.1:9")});
    ASSERT_FALSE(run.out.isEmpty()) << run.err.toStdString();
    writeFile(ws.path(QStringLiteral("run.json")), run.out);

    const QString text =
        written(QStringLiteral("run.pdf"), {QStringLiteral("--run"), ws.path(QStringLiteral("run.json"))});
    EXPECT_TRUE(text.contains(QStringLiteral("Simulation run")));
    // The start time differs from run to run, so this checks only that the line goes on after its
    // label.
    EXPECT_FALSE(lineWith(text, QStringLiteral("Started")).trimmed().endsWith(QStringLiteral("Started")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("Length")).contains(QStringLiteral(" s")));
    for (int row = 1; row <= 7; ++row) {
        if (row == 6)
            continue; // disabled: not in the image
        EXPECT_TRUE(
            lineWith(text, QStringLiteral("Modbus Read %1 ").arg(row)).contains(QStringLiteral("10.1.2.3:502"))
            || lineWith(text, QStringLiteral("Modbus Read %1 ").arg(row)).contains(QStringLiteral("192.168.1.")))
            << row;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Last values of the signals")));
    EXPECT_FALSE(lineWith(text, QStringLiteral("Valve_Cmd")).isEmpty());

    ws.speak("German");
    // Uses the run file written while the language was still the first one, so a saved run does
    // not depend on the language of the record.
    const QString german =
        written(QStringLiteral("de.pdf"), {QStringLiteral("--run"), ws.path(QStringLiteral("run.json"))});
    for (const char* word : {"Inbetriebnahmeprotokoll", "Konfiguration Plant A", "Seite 1 von", "Simulationslauf",
                             "Unterschrift", "Geräteabbild"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(word))) << word;
}

TEST_F(CliReport, RefusalsAndTheirExitCodes)
{
    const QString target = ws.path(QStringLiteral("record.pdf"));
    writeFile(ws.path(QStringLiteral("exists.pdf")), "earlier file");
    writeFile(ws.path(QStringLiteral("text.json")), "not json");
    // A run of another configuration: one record fewer than the image has.
    writeFile(
        ws.path(QStringLiteral("other.json")),
        R"({"records":[{"list":"read","row":1,"slave":"10.1.2.3:502","unit":7,"function":3,"address":100,"points":4}]})");
    // Exit code 2 stands for a wrong command line or a path that cannot be read or written, 1 for
    // a request that is understood but refused for what it finds. Each args follows "report" and
    // the configuration name.
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
        const char* err;
    } cases[] = {
        {"no file", {}, 2, "FILE"},
        {"an existing file", {ws.path(QStringLiteral("exists.pdf"))}, 1, "--force replaces it"},
        {"a run file that is missing",
         {target, QStringLiteral("--run"), ws.path(QStringLiteral("none.json"))},
         2,
         "cannot be read"},
        {"a run file that is no run",
         {target, QStringLiteral("--run"), ws.path(QStringLiteral("text.json"))},
         1,
         "holds no run written by simulate --json"},
        {"a run of another configuration",
         {target, QStringLiteral("--run"), ws.path(QStringLiteral("other.json"))},
         1,
         "is not a run of this configuration"},
        {"a folder that does not exist", {ws.path(QStringLiteral("none/record.pdf"))}, 2, "is not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = report(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(readFile(ws.path(QStringLiteral("exists.pdf"))), QByteArray("earlier file"));
    EXPECT_EQ(report({ws.path(QStringLiteral("exists.pdf")), QStringLiteral("--force")}).exitCode, 0);

    // Lists that fail the checks give no record; every failing check is named.
    QByteArray sdo = readFile(inFolder(QStringLiteral("sdo.xml")));
    // The input area has 32 bytes, 0 to 31. Moved from byte 24 to byte 31, a row of more than one
    // byte runs past the end, and the error names it as row 7 of the read list.
    sdo.replace("Address_Profi=\"24\"", "Address_Profi=\"31\"");
    writeFile(inFolder(QStringLiteral("sdo.xml")), sdo);
    const CliResult invalid = report({target});
    EXPECT_EQ(invalid.exitCode, 1);
    // Compared whole and not by a fragment, so a second error line would fail the test as well.
    EXPECT_EQ(invalid.err,
              QByteArray("Error row 7!! [Modbus Read] Too many bytes to save starting from the Position indicate\n"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
} // namespace marvex::test
