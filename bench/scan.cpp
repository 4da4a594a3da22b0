// The scan of one table, addresses 0 to 65535, of a sparse slave: ten ranges of 20 holding
// registers, every other address refused with exception 02. A slave of its own on 127.0.0.1 in
// this thread answers at once; the scan runs at 1000 requests a second, and the counters give
// the requests it needed and what they take at the default rate of 50 a second.
#include "core/scan/SlaveScanner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRangeStarts[] = {100, 1000, 4000, 9000, 15000, 22000, 30000, 41000, 52000, 65000};
constexpr int kRangeLength = 20;

bool readable(int first, int last)
{
    for (int start : kRangeStarts)
        if (first >= start && last < start + kRangeLength)
            return true;
    return false;
}

// Answers function 3 from the map, every other function with exception 01.
class SparseSlave {
public:
    SparseSlave()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    *buffer += socket->readAll();
                    while (buffer->size() >= 12) {
                        const QByteArray frame = buffer->left(12);
                        buffer->remove(0, 12);
                        answer(*socket, frame);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return server_.serverPort(); }

private:
    static int word(const QByteArray& b, int at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); }
    static void answer(QTcpSocket& socket, const QByteArray& frame)
    {
        const int function = quint8(frame[7]);
        const int address = word(frame, 8);
        const int points = word(frame, 10);
        QByteArray pdu;
        if (function != 3) {
            pdu = QByteArray(1, char(function | 0x80)) + char(1);
        } else if (!readable(address, address + points - 1)) {
            pdu = QByteArray(1, char(0x83)) + char(2);
        } else {
            pdu = QByteArray(1, char(3)) + char(2 * points) + QByteArray(qsizetype(2) * points, '\x11');
        }
        QByteArray out = frame.left(4);
        out += char(0);
        out += char(pdu.size() + 1);
        out += frame[6];
        socket.write(out + pdu);
    }

    QTcpServer server_;
};

void BM_ScanSparseTable(benchmark::State& state)
{
    SparseSlave slave;
    for (auto _ : state) {
        marvex::ScanSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = slave.port();
        settings.tables = {marvex::ModbusTable::HoldingRegister};
        settings.rate = 1000;
        settings.identification = false;
        marvex::SlaveScanner scanner(settings);
        QEventLoop loop;
        scanner.finished = [&](marvex::ScanEnd) { loop.quit(); };
        scanner.start();
        loop.exec();
        const marvex::ScanResult& result = scanner.result();
        state.counters["requests"] = result.requests;
        state.counters["ranges"] = double(result.ranges.size());
        state.counters["seconds_at_50_per_s"] = result.requests / 50.0;
    }
}
BENCHMARK(BM_ScanSparseTable)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
