// The PLC variable list at its largest: both lists full (512 rows each, many overlapping), and
// the worst a hand-edited configuration can hold: 512 read rows of 1952 coils each, all on the
// same bits of a 244-byte area (about a million variables, each comment naming the overlap).
// Measured: the model with one file form, and what PLC Variables does at each change of a box
// (the model and the first lines of the file).
#include "core/lang/MessageTable.h"
#include "core/plc/PlcFiles.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

using namespace marvex;

AccessParameters parameters()
{
    AccessParameters p;
    p.Hard_Type = 1;
    p.NByte_IN = 244;
    p.NByte_OUT = 244;
    return p;
}

void setRow(RequestTable& t, int r, bool coils, int points, int position)
{
    t.setText(r, R_Enable, QStringLiteral("Y"));
    t.setText(r, R_IP, QStringLiteral("192.168.%1.%2").arg(r / 250).arg(r % 250 + 1));
    t.setText(r, R_Port, QStringLiteral("502"));
    t.setText(r, R_Slave_ID, QString::number(r % 247 + 1));
    t.setText(r, R_Type, coils ? QStringLiteral("Coil Status") : QStringLiteral("Holding Register"));
    t.setText(r, R_Address_Mod, QString::number(r * 10));
    t.setText(r, R_NPoint, QString::number(points));
    t.setText(r, R_PollTime, QStringLiteral("1000"));
    t.setText(r, R_OnChange, QStringLiteral("N"));
    t.setText(r, R_MaxError, QStringLiteral("3"));
    t.setText(r, R_Address_Profi, QString::number(position));
    t.setText(r, R_Bit, QStringLiteral("0"));
    t.setText(r, R_Swap, QStringLiteral("Y"));
    t.setText(r, R_Mnemonic, QStringLiteral("Request %1 of the line").arg(r));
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
            setRow(*t, r, coils, coils ? 16 : 2, r % 240);
        }
    return l;
}

Lists worstLists()
{
    Lists l;
    for (int r = 1; r <= RequestTable::MaxRows; ++r)
        setRow(l.read, r, true, 244 * 8, 0);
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
