// The PLC variable list at its largest: both lists full (512 rows each, many overlapping), and
// the worst a hand-edited configuration can hold: 512 read rows of 1952 coils each, all on the
// same bits of a 244-byte area (about a million variables, each comment naming the overlap).
// Measured: the model with one file form, and what PLC Variables does at each change of a box
// (the model and the first lines of the file).
#include "BenchConfiguration.h"
#include "core/lang/MessageTable.h"
#include "core/plc/PlcFiles.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

using namespace marvex;

AccessParameters parameters()
{
    AccessParameters p;
    p.hardware = Hardware::WithDipSwitch;
    p.NByte_IN = 244;
    p.NByte_OUT = 244;
    return p;
}

struct Lists {
    RequestTable read{SdoList::Read};
    RequestTable write{SdoList::Write};
};

Lists fullLists()
{
    Lists l;
    for (int r = 1; r <= RequestTable::MaxRows; ++r)
        for (RequestTable* t : {&l.read, &l.write}) {
            const bool coils = r % 3 == 0;
            bench::setLineRow(*t, r, true, coils, coils ? 16 : 2, r % 240);
        }
    return l;
}

Lists worstLists()
{
    Lists l;
    for (int r = 1; r <= RequestTable::MaxRows; ++r)
        bench::setLineRow(l.read, r, true, true, 244 * 8, 0);
    return l;
}

const MessageTable& messages()
{
    static const MessageTable table; // the built-in texts
    return table;
}

void fileOf(benchmark::State& state, const Lists& lists, PlcFormat format)
{
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1800000000);
    for (auto _ : state) {
        const Expected<PlcVariableList, Error> vars = plcVariables(QStringLiteral("Line"), lists.read, lists.write,
                                                                   parameters(), {}, plcTargetOf(format), messages());
        benchmark::DoNotOptimize(format == PlcFormat::PlcOpen ? plcOpenXml(*vars, created, messages())
                                                              : structuredText(*vars, messages()));
        state.counters["variables"] = double(vars->variables.size());
    }
}

void preview(benchmark::State& state, const Lists& lists)
{
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1800000000);
    for (auto _ : state) {
        const Expected<PlcVariableList, Error> vars =
            plcVariables(QStringLiteral("Line"), lists.read, lists.write, parameters(), {},
                         plcTargetOf(PlcFormat::StructuredText), messages());
        benchmark::DoNotOptimize(plcPreview(PlcFormat::StructuredText, *vars, created, messages(), 40));
    }
}

void BM_PlcOpenOfFullLists(benchmark::State& state)
{
    static const Lists lists = fullLists();
    fileOf(state, lists, PlcFormat::PlcOpen);
}
BENCHMARK(BM_PlcOpenOfFullLists)->Unit(benchmark::kMillisecond);

void BM_DeclarationsOfFullLists(benchmark::State& state)
{
    static const Lists lists = fullLists();
    fileOf(state, lists, PlcFormat::StructuredText);
}
BENCHMARK(BM_DeclarationsOfFullLists)->Unit(benchmark::kMillisecond);

void BM_PreviewOfFullLists(benchmark::State& state)
{
    static const Lists lists = fullLists();
    preview(state, lists);
}
BENCHMARK(BM_PreviewOfFullLists)->Unit(benchmark::kMillisecond);

void BM_PreviewOfTheWorstLists(benchmark::State& state)
{
    static const Lists lists = worstLists();
    preview(state, lists);
}
BENCHMARK(BM_PreviewOfTheWorstLists)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
