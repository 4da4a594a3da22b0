/*
 * Starts and steers the slaves that the simulator tests connect to. The Python slave is a child
 * process driven over its pipes: it announces itself with one line, then gets one command line at
 * a time and its answer is read back as one line, while Modbus itself runs over TCP. The two
 * misbehaving slaves live in the thread that creates them, so they accept and read only while that
 * thread's event loop runs, as it does in runUntil and runFor.
 */
#include "ModbusTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

namespace marvex::test {

int freeLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // The probe gives the port up as it goes out of scope, so that the caller can bind it; nothing
    // reserves it from then on.
    return probe.serverPort();
}

bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    return QTest::qWaitFor(done, milliseconds);
}

void runFor(int milliseconds)
{
    QTest::qWait(milliseconds);
}

PyModbusServer::PyModbusServer(int size, int port)
{
    port_ = port ? port : freeLocalPort();
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments(
        {QStringLiteral(MARVEX_TEST_DATA "/support/modbus_server.py"), QString::number(port_), QString::number(size)});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000))
        return;
    QDeadlineTimer deadline(20000);
    // Waits for a whole line, since the first bytes may be only part of it. A child that ends
    // early makes waitForReadyRead fail, which leaves the loop before the 20 seconds are up.
    while (!deadline.hasExpired() && !process_.canReadLine()) {
        if (!process_.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    ready_ = process_.readLine().trimmed() == "ready";
}

PyModbusServer::~PyModbusServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.write("quit\n");
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

void PyModbusServer::kill()
{
    process_.kill();
    // Waiting here lets the destructor find the process ended and skip its "quit".
    process_.waitForFinished(3000);
}

QByteArray PyModbusServer::command(const QByteArray& line)
{
    process_.write(line + '\n');
    QDeadlineTimer deadline(5000);
    // Blocks without running the event loop, so sockets served by this thread stand still until
    // the answer is there.
    while (!process_.canReadLine() && !deadline.hasExpired())
        process_.waitForReadyRead(int(deadline.remainingTime()));
    return process_.readLine().trimmed();
}

QList<int> PyModbusServer::get(const char* table, int address, int count)
{
    QList<int> values;
    const QByteArray answer =
        command(QByteArray("get ") + table + ' ' + QByteArray::number(address) + ' ' + QByteArray::number(count));
    for (const QByteArray& word : answer.split(' '))
        if (!word.isEmpty())
            values << word.toInt();
    return values;
}

void PyModbusServer::set(const char* table, int address, const QList<int>& values)
{
    QByteArray line = QByteArray("set ") + table + ' ' + QByteArray::number(address);
    for (int v : values)
        line += ' ' + QByteArray::number(v);
    // The answer is read although nobody needs it: left in the pipe, it would be taken for the
    // answer to the next command.
    command(line);
}

SilentServer::SilentServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    });
}

MalformedServer::MalformedServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray request = socket->readAll();
                if (request.size() < 8)
                    return;
                // The transaction of the request, then a read answer that announces four data
                // bytes and brings one.
                QByteArray answer = request.left(2);
                // Protocol 0 and length 4, which is right: unit, function, byte count and one data
                // byte follow. Only the byte count, 4, contradicts the data.
                answer += QByteArray::fromHex("00000004");
                answer += request.at(6);
                answer += request.at(7);
                answer += QByteArray::fromHex("0400");
                socket->write(answer);
            });
        }
    });
}

} // namespace marvex::test
