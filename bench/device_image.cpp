// Update Device's compile step on a full configuration (512 enabled read rows, 512 enabled
// write rows): building and writing bank.bin, against the program's strict reading of the
// same ParGen.xml and sdo.xml and against pugixml alone parsing them. The build must stay
// within twice the strict reading.
//
// The comparison is a ratio of two benchmarks: on a machine shared with other work, run with
// --benchmark_enable_random_interleaving=true so that a change of load between the two does
// not skew it. The write includes the flush to disk of the atomic replacement, which alone
// takes longer than the parse.
#include "core/shell/ActiveConfiguration.h"
#include "core/image/USaveBincc.h"
#include "core/lang/MessageTable.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

using namespace marvex;

QString row(bool write, int n)
{
    const QString common =
        QStringLiteral(
            "Enable=\"Y\" IP1=\"192\" IP2=\"168\" IP3=\"%1\" IP4=\"%2\" Port=\"502\" Slave_ID=\"%3\" Type=\"%4\" "
            "Address_Mod=\"%5\" NPoint=\"%6\" PollTime=\"1000\" ")
            .arg(n / 200)
            .arg(n % 200 + 1)
            .arg(n % 247 + 1)
            .arg(n % 2 ? QStringLiteral("Coil Status") : QStringLiteral("Holding Register"))
            .arg(n * 10)
            .arg(n % 2 ? 16 : 4);
    const QString tail =
        QStringLiteral("MaxError=\"0\" Address_Profi=\"%1\" Bit=\"0\" Swap=\"Y\" Mnemonic=\"request %2\"")
            .arg(n % 236) // four registers, eight bytes, inside the 244-byte area
            .arg(n);
    return QStringLiteral("    <row %1%2%3/>\n")
        .arg(common, write ? QStringLiteral("OnChange=\"N\" ") : QString(), tail);
}

struct Configuration {
    Configuration()
    {
        configuration.name = QStringLiteral("bench");
        configuration.folder = dir.path();
        QDir().mkpath(dir.path() + QStringLiteral("/bin"));
        write(configuration.parGenPath(),
              "<GeneralParameter>\n  <Device_Type>1</Device_Type>\n  <TCP_IP_1>192</TCP_IP_1>\n"
              "  <TCP_IP_2>168</TCP_IP_2>\n  <TCP_IP_3>0</TCP_IP_3>\n  <TCP_IP_4>5</TCP_IP_4>\n"
              "  <TCP_SM_1>255</TCP_SM_1>\n  <TCP_SM_2>255</TCP_SM_2>\n  <TCP_SM_3>255</TCP_SM_3>\n"
              "  <TCP_SM_4>0</TCP_SM_4>\n  <TCP_GA_1>192</TCP_GA_1>\n  <TCP_GA_2>168</TCP_GA_2>\n"
              "  <TCP_GA_3>0</TCP_GA_3>\n  <TCP_GA_4>1</TCP_GA_4>\n  <TCP_EN_GAT>1</TCP_EN_GAT>\n"
              "  <TCP_Port>502</TCP_Port>\n  <TCP_Disconnect>0</TCP_Disconnect>\n  <TCP_TimeOut>1000</TCP_TimeOut>\n"
              "  <TCP_Write_on_Data>0</TCP_Write_on_Data>\n  <TCP_CyclicT>100</TCP_CyclicT>\n"
              "  <Profi_ID>1</Profi_ID>\n  <Profi_Baud>10</Profi_Baud>\n  <Profi_NB_IN>244</Profi_NB_IN>\n"
              "  <Profi_NB_OUT>244</Profi_NB_OUT>\n</GeneralParameter>\n<!--SW_VERSION = 2.008-->\n");
        QString sdo = QStringLiteral("<Serial_to_ProfiBus>\n  <ProfiBUS_IN>\n");
        for (int n = 0; n < 512; ++n)
            sdo += row(false, n);
        sdo += QStringLiteral("  </ProfiBUS_IN>\n  <ProfiBUS_OUT>\n");
        for (int n = 0; n < 512; ++n)
            sdo += row(true, n);
        sdo += QStringLiteral("  </ProfiBUS_OUT>\n</Serial_to_ProfiBus>\n<!--SW_VERSION = 2.008-->\n");
        write(configuration.sdoPath(), sdo.toUtf8());
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }

    QTemporaryDir dir;
    ActiveConfiguration configuration;
    MessageTable messages = englishTexts();

    static MessageTable englishTexts()
    {
        MessageTable t;
        t.Load_Default_Messages();
        return t;
    }
};

Configuration& shared()
{
    static Configuration c;
    return c;
}

void BM_BuildAndWriteImage(benchmark::State& state)
{
    const ActiveConfiguration& configuration = shared().configuration;
    const MessageTable& messages = shared().messages;
    for (auto _ : state) {
        const Expected<DeviceImage, Error> built = BuildDeviceImage(configuration, messages);
        if (!built || built->requestCount != 1024 || !WriteDeviceImage(configuration, *built, messages)) {
            state.SkipWithError("the build or the write failed");
            break;
        }
    }
}
BENCHMARK(BM_BuildAndWriteImage)->Unit(benchmark::kMicrosecond);

void BM_BuildImageOnly(benchmark::State& state)
{
    const ActiveConfiguration& configuration = shared().configuration;
    const MessageTable& messages = shared().messages;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDeviceImage(configuration, messages));
}
BENCHMARK(BM_BuildImageOnly)->Unit(benchmark::kMicrosecond);

// The parse options of the program's XML document: declarations, comments, processing
// instructions and doctype kept as nodes.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

void BM_PugixmlParseBothFiles(benchmark::State& state)
{
    const ActiveConfiguration& configuration = shared().configuration;
    const std::string parGen = QFile::encodeName(configuration.parGenPath()).toStdString();
    const std::string sdo = QFile::encodeName(configuration.sdoPath()).toStdString();
    for (auto _ : state) {
        pugi::xml_document a;
        pugi::xml_document b;
        if (!a.load_file(parGen.c_str(), kParseOptions) || !b.load_file(sdo.c_str(), kParseOptions)) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(b.first_child());
    }
}
BENCHMARK(BM_PugixmlParseBothFiles)->Unit(benchmark::kMicrosecond);

// The program's own reading of the same two files: the strict well-formedness check, then the
// tree. The image build reads both files this way, so its time is this one plus the records.
void BM_StrictParseBothFiles(benchmark::State& state)
{
    const ActiveConfiguration& configuration = shared().configuration;
    for (auto _ : state) {
        XmlDocument a;
        XmlDocument b;
        if (!a.loadFromFile(configuration.parGenPath()) || !b.loadFromFile(configuration.sdoPath())) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(b.root());
    }
}
BENCHMARK(BM_StrictParseBothFiles)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
