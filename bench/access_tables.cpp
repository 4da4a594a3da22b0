// The request tables at their largest: sdo.xml with 512 read and 512 write rows loaded and
// saved, and the access dialog shown on it (offscreen) with both grids filled; and a
// hand-made sdo.xml of millions of rows loaded.
#include "BenchConfiguration.h"
#include "core/access/RequestProblems.h"
#include "core/access/RequestTableFile.h"
#include "core/tables/AreaMap.h"
#include "gui/access/GuiAreaMap.h"
#include "gui/access/GuiRequestGrid.h"
#include "gui/access/UComon.h"
#include "gui/access/UModbus_TCP_Master_Set_Access.h"
#include "core/shell/AppContext.h"
#include "foundation/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

namespace {

using namespace marvex;

void fillFullTables(RequestTable& read, RequestTable& write)
{
    for (int r = 1; r <= RequestTable::MaxRows; ++r) {
        for (RequestTable* t : {&read, &write}) {
            const bool coils = r % 3 == 0;
            bench::setLineRow(*t, r, r % 7 != 0, coils, coils ? 16 : 2, r % 240);
        }
    }
}

// A workspace with one configuration holding ParGen.xml (current hardware) and a full sdo.xml.
struct FullConfiguration : bench::BenchConfiguration {
    FullConfiguration()
        : BenchConfiguration("<GeneralParameter><Device_Type>1</Device_Type><TCP_Port>502</TCP_Port>"
                             "<Profi_NB_IN>244</Profi_NB_IN><Profi_NB_OUT>244</Profi_NB_OUT></GeneralParameter>",
                             fillFullTables)
    {
    }
};

void BM_LoadRequestTables(benchmark::State& state)
{
    FullConfiguration cfg;
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    for (auto _ : state) {
        const Expected<RequestTablesLoad, Error> load =
            loadRequestTables(cfg.ctx->configuration.sdoPath(), 502, read, write, cfg.ctx->messages);
        benchmark::DoNotOptimize(load.ok());
    }
    if (read.listLength() != 512 || write.listLength() != 512)
        state.SkipWithError("the lists did not load 512 rows each");
}
BENCHMARK(BM_LoadRequestTables)->Unit(benchmark::kMillisecond);

// A hand-made sdo.xml at the size limit: the full lists, then 1.9 million rows without
// attributes in each. Only 512 rows of each list are read, the others counted, so time and
// memory follow the size of the file (at most 16 MiB), not its rows. peak_rss_MB is the
// process's peak resident memory so far; converting every row took gigabytes.
void BM_LoadRequestTablesOfMillionsOfRows(benchmark::State& state)
{
    constexpr int kEmptyRows = 1900000;
    FullConfiguration cfg;
    const QString path = cfg.ctx->configuration.sdoPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QByteArray sdo = file.readAll();
    file.close();
    const QByteArray rows = QByteArray("<r/>").repeated(kEmptyRows);
    sdo.replace("</ProfiBUS_IN>", rows + "</ProfiBUS_IN>");
    sdo.replace("</ProfiBUS_OUT>", rows + "</ProfiBUS_OUT>");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(sdo) != sdo.size())
        std::abort();
    file.close();

    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    bool counted = true;
    for (auto _ : state) {
        const Expected<RequestTablesLoad, Error> load = loadRequestTables(path, 502, read, write, cfg.ctx->messages);
        counted = counted && load && load->fileRows[0] == 512 + kEmptyRows && load->fileRows[1] == 512 + kEmptyRows;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["file_MB"] = double(sdo.size()) / (1024 * 1024);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
    if (!counted || read.listLength() != 512 || write.listLength() != 512)
        state.SkipWithError("the lists did not load 512 rows each and count the others");
}
BENCHMARK(BM_LoadRequestTablesOfMillionsOfRows)->Unit(benchmark::kMillisecond);

void BM_SaveRequestTables(benchmark::State& state)
{
    FullConfiguration cfg;
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    fillFullTables(read, write);
    for (auto _ : state) {
        const bool ok = saveRequestTables(cfg.ctx->configuration.sdoPath(), read, write).ok();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SaveRequestTables)->Unit(benchmark::kMillisecond);

// The same document built in memory, without the file system (the atomic write flushes to disk).
void BM_BuildRequestTablesXml(benchmark::State& state)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    fillFullTables(read, write);
    for (auto _ : state) {
        const QByteArray bytes = requestTablesXml(read, write);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_BuildRequestTablesXml)->Unit(benchmark::kMillisecond);

// FormShow alone on the shown dialog: parameters, columns, lists, load, model reset.
void BM_FormShow(benchmark::State& state)
{
    FullConfiguration cfg;
    TFModbus_TCP_Master_Set_Access dialog(*cfg.ctx, cfg.prompter);
    dialog.show();
    QApplication::processEvents();
    for (auto _ : state)
        dialog.FormShow();
    auto listLength = [&dialog](const char* grid) {
        return requestModel(dialog.findChild<QTableView*>(QString::fromLatin1(grid)))->table().listLength();
    };
    if (listLength("ACG_Modbus_Read") != 512 || listLength("ACG_Modbus_Write") != 512 || cfg.prompter.boxes != 0)
        state.SkipWithError("the dialog did not show 512 rows each without a box");
}
BENCHMARK(BM_FormShow)->Unit(benchmark::kMillisecond);

// A whole showing as the user gets it: show (FormShow), layout and the first paint of the grid.
void BM_ShowDialog(benchmark::State& state)
{
    FullConfiguration cfg;
    TFModbus_TCP_Master_Set_Access dialog(*cfg.ctx, cfg.prompter);
    for (auto _ : state) {
        dialog.show();
        QApplication::processEvents();
        state.PauseTiming();
        dialog.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowDialog)->Unit(benchmark::kMillisecond);

// The maps of both areas rebuilt after an edit of one row, with 512 rows in each list (in
// 244 bytes most of them overlap, so the overlaps are many).
void BM_AreaMapsAfterEdit(benchmark::State& state)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    fillFullTables(read, write);
    AccessParameters params;
    params.hardware = Hardware::WithDipSwitch;
    AreaMap input(SdoList::Read);
    AreaMap output(SdoList::Write);
    int edit = 0;
    for (auto _ : state) {
        read.setText(1 + edit % RequestTable::MaxRows, R_Address_Profi, QString::number(edit % 240));
        ++edit;
        input.rebuild(read, params);
        output.rebuild(write, params);
        benchmark::DoNotOptimize(input.summary());
    }
    state.counters["overlaps"] = double(input.overlaps().size() + output.overlaps().size());
    if (input.rows().size() < 400 || output.rows().size() < 400)
        state.SkipWithError("the maps did not place the enabled rows");
}
BENCHMARK(BM_AreaMapsAfterEdit)->Unit(benchmark::kMillisecond);

// The same in the dialog as the user sees it: a Position typed into the read grid, the map
// and its summary rebuilt, the map painted again.
void BM_DialogMapAfterEdit(benchmark::State& state)
{
    FullConfiguration cfg;
    TFModbus_TCP_Master_Set_Access dialog(*cfg.ctx, cfg.prompter);
    dialog.show();
    QApplication::processEvents();
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("ACG_Modbus_Read"));
    auto* map = dialog.findChild<AreaMapView*>(QStringLiteral("Map_Read"));
    int edit = 0;
    for (auto _ : state) {
        const QModelIndex position = grid->model()->index(edit % RequestTable::MaxRows, 10);
        grid->model()->setData(position, QString::number(edit % 240));
        ++edit;
        map->repaint();
    }
    if (requestModel(grid)->table().listLength() != 512 || cfg.prompter.boxes != 0)
        state.SkipWithError("the dialog did not show 512 rows without a box");
}
BENCHMARK(BM_DialogMapAfterEdit)->Unit(benchmark::kMillisecond);

// The problems of a list of 512 rows that all fail a check, after an edit of one row: that
// row checked again (argument 0), as the dialog does, or the whole list (1).
void BM_ProblemsAfterEdit(benchmark::State& state)
{
    RequestTable read(SdoList::Read);
    RequestTable write(SdoList::Write);
    fillFullTables(read, write);
    for (int r = 1; r <= RequestTable::MaxRows; ++r)
        read.setText(r, R_Port, QStringLiteral("abc"));
    AccessParameters params;
    params.hardware = Hardware::WithDipSwitch;
    RequestProblems problems;
    problems.recheck(read, params);
    int edit = 0;
    std::size_t failures = 0;
    for (auto _ : state) {
        const int row = 1 + edit % RequestTable::MaxRows;
        read.setText(row, R_Address_Mod, QString::number(edit % 1000));
        ++edit;
        if (state.range(0) == 0)
            problems.recheckRows(read, params, row, row);
        else
            problems.recheck(read, params);
        failures = problems.failures().size();
        benchmark::DoNotOptimize(failures);
    }
    state.counters["failures"] = double(failures);
    if (failures < 400)
        state.SkipWithError("the rows did not fail their Port check");
}
BENCHMARK(BM_ProblemsAfterEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same in the dialog: a cell of a list whose 512 rows all fail typed, the cell's row
// checked again, the problems list filled again and the grid painted.
void BM_DialogProblemsAfterEdit(benchmark::State& state)
{
    FullConfiguration cfg;
    TFModbus_TCP_Master_Set_Access dialog(*cfg.ctx, cfg.prompter);
    dialog.show();
    QApplication::processEvents();
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("ACG_Modbus_Read"));
    const int port = requestModel(grid)->table().fieldColumn(R_Port);
    for (int r = 0; r < RequestTable::MaxRows; ++r)
        grid->model()->setData(grid->model()->index(r, port), QStringLiteral("abc"));
    int edit = 0;
    for (auto _ : state) {
        grid->model()->setData(grid->model()->index(edit % RequestTable::MaxRows, port),
                               QStringLiteral("x%1").arg(edit));
        ++edit;
        grid->viewport()->repaint();
    }
    if (requestModel(grid)->table().listLength() != 512 || cfg.prompter.boxes != 0)
        state.SkipWithError("the dialog did not show 512 rows without a box");
}
BENCHMARK(BM_DialogProblemsAfterEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
