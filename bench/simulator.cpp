// The simulator under load: 1024 read requests at the shortest poll time (1 ms) spread over 8
// local Modbus TCP slaves (Qt SerialBus's own QModbusTcpServer, in a thread of their own so
// that they are not the bottleneck). Figures: requests completed per second, the median and
// 99th-percentile round trip, and the longest stall of the event loop the engine runs on (a
// 5 ms timer measures it; the window needs it under 16 ms, one frame at 60 Hz). Beside it, a
// plain blocking loop of the same requests written with libmodbus, one after the other, against
// the same slaves; the engine again with two signals on every request, decoded per answer and
// recorded to CSV every 100 ms; and the simulator window (offscreen) running a configuration of
// 512 read and 512 write rows at their shortest poll times with writes allowed.
#include "BenchConfiguration.h"
#include "core/access/SdoFile.h"
#include "core/lang/MessageTable.h"
#include "core/access/Configuration.h"
#include "core/simulate/SimRecorder.h"
#include "core/simulate/SimSignals.h"
#include "core/simulate/TrendBuffer.h"
#include "core/simulate/Simulator.h"

#include "gui/simulate/USimulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QModbusTcpServer>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <vector>

namespace {

constexpr int kSlaves = 8;
constexpr int kRequests = 1024;
constexpr int kRegisters = 4;
constexpr int kRunMs = 3000;

// The 8 slaves, each with the holding registers of every request, served from one thread.
class Slaves {
public:
    Slaves()
    {
        anchor_.moveToThread(&thread_);
        thread_.start();
        for (int n = 0; n < kSlaves; ++n) {
            QTcpServer probe; // a free port
            probe.listen(QHostAddress::LocalHost, 0);
            ports_.push_back(probe.serverPort());
        }
        QMetaObject::invokeMethod(
            &anchor_,
            [this] {
                for (int port : ports_) {
                    auto* server = new QModbusTcpServer;
                    QModbusDataUnitMap map;
                    map.insert(QModbusDataUnit::HoldingRegisters,
                               {QModbusDataUnit::HoldingRegisters, 0, kRequests + kRegisters});
                    server->setMap(map);
                    server->setServerAddress(1);
                    server->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
                    server->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
                    server->connectDevice();
                    servers_.push_back(server);
                }
            },
            Qt::BlockingQueuedConnection);
    }
    ~Slaves()
    {
        QMetaObject::invokeMethod(
            &anchor_, [this] { qDeleteAll(servers_); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    Slaves(const Slaves&) = delete;
    Slaves& operator=(const Slaves&) = delete;

    int port(int slave) const { return ports_[std::size_t(slave)]; }

private:
    QThread thread_;
    QObject anchor_;
    std::vector<int> ports_;
    std::vector<QModbusTcpServer*> servers_;
};

Slaves* theSlaves = nullptr; // made by main()

marvex::SimSetup loadSetup()
{
    marvex::SimSetup setup;
    setup.answerTimeoutMs = 1000;
    setup.cyclicDelayMs = 0;
    for (int i = 0; i < kRequests; ++i) {
        marvex::SimRequest r;
        r.list = marvex::SdoList::Read;
        r.row = i + 1;
        r.slaveIp = 0x7F000001; // 127.0.0.1
        r.port = theSlaves->port(i % kSlaves);
        r.function = 3;
        r.address = i;
        r.points = kRegisters;
        r.pollMs = 1;
        r.position = (2 * kRegisters * i) % 240;
        setup.requests.push_back(r);
    }
    return setup;
}

std::int64_t percentile(std::vector<std::int64_t>& samples, double p)
{
    if (samples.empty())
        return 0;
    const std::size_t at = std::min(samples.size() - 1, std::size_t(p * double(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(at), samples.end());
    return samples[at];
}

void report(benchmark::State& state, std::int64_t completed, std::vector<std::int64_t>& roundTrips, qint64 ms)
{
    state.counters["requests_per_s"] = double(completed) * 1000.0 / double(ms);
    state.counters["median_us"] = double(percentile(roundTrips, 0.5));
    state.counters["p99_us"] = double(percentile(roundTrips, 0.99));
}

// Runs the event loop for kRunMs while a simulator runs, and reports its figures: answers per
// second, round trips, and the longest gap between two ticks of a 5 ms timer, less the 5 ms.
void measure(benchmark::State& state, const std::function<const marvex::Simulator*()>& start,
             const std::function<void()>& stop)
{
    std::vector<std::int64_t> roundTrips;
    roundTrips.reserve(1 << 20);
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart() - 5); });
    QEventLoop loop;
    QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    const marvex::Simulator* simulator = start();
    QObject::connect(simulator, &marvex::Simulator::answeredAfter, [&](int, qint64 us) { roundTrips.push_back(us); });
    sinceTick.start();
    tick.start(5);
    loop.exec();
    const qint64 ms = clock.elapsed();
    std::int64_t completed = 0;
    for (int i = 0; i < simulator->requestCount(); ++i)
        completed += simulator->status(i).answers;
    stop();
    report(state, completed, roundTrips, ms);
    state.counters["longest_stall_ms"] = double(longestStallMs);
    state.SetLabel(longestStallMs < 16 ? "event loop free (stalls under 16 ms)" : "EVENT LOOP STALLED 16 ms OR MORE");
}

void BM_SimulatorEngine(benchmark::State& state)
{
    marvex::MessageTable messages;
    messages.Load_Default_Messages();
    for (auto _ : state) {
        marvex::Simulator simulator(loadSetup(), {}, messages);
        measure(
            state,
            [&] {
                simulator.start();
                return &simulator;
            },
            [&] { simulator.stop(); });
    }
}
BENCHMARK(BM_SimulatorEngine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's requests with a FLOAT32 (CDAB, scaled) and an INT32 signal each, the recording on,
// and a trend of 16 signals fed four times a second as the window feeds it.
void BM_SimulatorEngineSignalsRecorded(benchmark::State& state)
{
    using namespace marvex;
    MessageTable messages;
    messages.Load_Default_Messages();
    const SimSetup setup = loadSetup();
    Configuration configuration;
    for (const SimRequest& q : setup.requests) {
        ModbusRequest r;
        r.row = q.row;
        r.slave = Ipv4Address::of({127, 0, 0, 1});
        r.port = q.port;
        r.function = q.function;
        r.address = q.address;
        r.points = q.points;
        r.position = q.position;
        configuration.read.push_back(r);
        for (int k : {0, 2}) {
            Signal s;
            s.name = QStringLiteral("S%1_%2").arg(q.row).arg(k);
            s.slave = r.slave;
            s.port = r.port;
            s.address = q.address + k;
            s.type = SignalType{k == 0 ? DataType::Float32 : DataType::Int32, 0};
            s.order = WordOrder::CDAB;
            s.scale = k == 0 ? 0.1 : 1;
            s.units = QStringLiteral("°C");
            configuration.signalList.push_back(s);
        }
    }
    const std::vector<SimSignal> placed = placeSimSignals(configuration, setup);
    QTemporaryDir dir;
    for (auto _ : state) {
        Simulator simulator(setup, {}, messages);
        SimSignals values(placed, simulator, messages);
        RecordOptions options;
        options.path = dir.filePath(QStringLiteral("run.csv"));
        options.periodMs = 100;
        SimRecorder recorder(values, simulator, options, messages);
        TrendBuffer trend;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            std::vector<TrendSample> samples = values.trendSamples(QDateTime::currentMSecsSinceEpoch());
            samples.resize(std::min<std::size_t>(samples.size(), 16));
            for (const TrendSample& sample : samples)
                trend.add(sample);
        });
        measure(
            state,
            [&] {
                (void)recorder.start();
                simulator.start();
                feed.start(250);
                return &simulator;
            },
            [&] {
                feed.stop();
                simulator.stop();
                recorder.stop();
            });
        state.counters["trend_signals"] = double(trend.signalCount());
        state.counters["signals"] = double(values.count());
        state.counters["recorded_lines"] = double(recorder.lines());
        state.counters["recorded_kib"] = double(QFileInfo(options.path).size()) / 1024.0;
    }
}
BENCHMARK(BM_SimulatorEngineSignalsRecorded)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same requests one after the other, each waiting for its answer.
void BM_BlockingLibmodbusLoop(benchmark::State& state)
{
    std::vector<modbus_t*> contexts;
    for (int n = 0; n < kSlaves; ++n) {
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", theSlaves->port(n));
        modbus_set_slave(ctx, 1);
        if (modbus_connect(ctx) != 0) {
            state.SkipWithError("libmodbus could not connect");
            return;
        }
        contexts.push_back(ctx);
    }
    const marvex::SimSetup setup = loadSetup();
    for (auto _ : state) {
        std::vector<std::int64_t> roundTrips;
        roundTrips.reserve(1 << 20);
        std::int64_t completed = 0;
        QElapsedTimer clock;
        clock.start();
        std::uint16_t values[kRegisters];
        while (clock.elapsed() < kRunMs) {
            for (int i = 0; i < kRequests; ++i) {
                const qint64 start = clock.nsecsElapsed();
                const marvex::SimRequest& r = setup.requests[std::size_t(i)];
                if (modbus_read_registers(contexts[std::size_t(i % kSlaves)], r.address, r.points, values) == r.points)
                    ++completed;
                roundTrips.push_back((clock.nsecsElapsed() - start) / 1000);
            }
        }
        report(state, completed, roundTrips, clock.elapsed());
    }
    for (modbus_t* ctx : contexts) {
        modbus_close(ctx);
        modbus_free(ctx);
    }
}
BENCHMARK(BM_BlockingLibmodbusLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A configuration of 512 read rows (4 registers at 1 ms) and 512 write rows (2 registers at
// poll time 0 with a cyclic delay of 0: every 1 ms), on the slaves 10.0.0.1 to 10.0.0.8.
void fillSimulatedTables(marvex::RequestTable& read, marvex::RequestTable& write)
{
    using namespace marvex;
    for (int r = 1; r <= RequestTable::MaxRows; ++r) {
        for (RequestTable* t : {&read, &write}) {
            const bool reads = t == &read;
            t->setText(r, R_Enable, QStringLiteral("Y"));
            t->setText(r, R_IP, QStringLiteral("10.0.0.%1").arg(r % kSlaves + 1));
            t->setText(r, R_Port, QStringLiteral("502"));
            t->setText(r, R_Slave_ID, QStringLiteral("1"));
            t->setText(r, R_Type, QStringLiteral("Holding Register"));
            t->setText(r, R_Address_Mod, QString::number(r));
            t->setText(r, R_NPoint, reads ? QStringLiteral("4") : QStringLiteral("2"));
            t->setText(r, R_PollTime, reads ? QStringLiteral("1") : QStringLiteral("0"));
            t->setText(r, R_OnChange, QStringLiteral("N"));
            t->setText(r, R_MaxError, QStringLiteral("0"));
            t->setText(r, R_Address_Profi, QString::number((reads ? 8 * r : 4 * r) % 240));
            t->setText(r, R_Bit, QStringLiteral("0"));
            t->setText(r, R_Swap, QStringLiteral("N"));
        }
    }
}

// The simulator window on 1024 requests with writes allowed, each slave substituted by a
// local one: its event loop also refreshes the tables and grids.
void BM_SimulatorWindow(benchmark::State& state)
{
    marvex::bench::BenchConfiguration cfg(
        "<GeneralParameter><Device_Type>1</Device_Type><TCP_Port>502</TCP_Port><TCP_TimeOut>1000</TCP_TimeOut>"
        "<TCP_CyclicT>0</TCP_CyclicT><Profi_NB_IN>244</Profi_NB_IN><Profi_NB_OUT>244</Profi_NB_OUT></GeneralParameter>",
        fillSimulatedTables);
    // Yes to the question before the first write: the writes go out.
    cfg.prompter.answer = true;
    marvex::TFSimulator window(*cfg.ctx, cfg.prompter);
    if (!window.Load_Configuration() || window.simulator()->requestCount() != 1024) {
        state.SkipWithError("the configuration did not give 1024 requests");
        return;
    }
    window.show();
    QApplication::processEvents();
    auto* substitutions = window.findChild<QTableWidget*>(QStringLiteral("G_Substitutions"));
    auto* add = window.findChild<QPushButton*>(QStringLiteral("Btn_Add_Substitution"));
    for (int n = 0; n < kSlaves; ++n) {
        add->click();
        substitutions->setItem(n, 0, new QTableWidgetItem(QStringLiteral("10.0.0.%1").arg(n + 1)));
        substitutions->setItem(n, 1, new QTableWidgetItem(QStringLiteral("127.0.0.1:%1").arg(theSlaves->port(n))));
    }
    window.findChild<QCheckBox*>(QStringLiteral("CB_Allow_Writes"))->setChecked(true);
    for (auto _ : state) {
        measure(
            state,
            [&] {
                window.Btn_StartClick();
                return window.simulator();
            },
            [&] { window.Btn_StopClick(); });
    }
}
BENCHMARK(BM_SimulatorWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Slaves slaves;
    theSlaves = &slaves;
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
