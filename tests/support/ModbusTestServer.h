#pragma once
// Modbus TCP slaves for the simulator tests, all on 127.0.0.1: Debian's pymodbus run by
// /usr/bin/python3 with a data store of known values (modbus_server.py beside this file), and
// two misbehaving servers of our own: one that never answers and one that answers with a
// malformed frame.
#include <QList>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace marvex::test {

// A port on 127.0.0.1 that nothing listens on right now.
int freeLocalPort();

// Runs the event loop until done() or the time is up; returns done().
bool runUntil(const std::function<bool()>& done, int milliseconds = 10000);
// Runs the event loop for that long.
void runFor(int milliseconds);

class PyModbusServer {
public:
    // Starts the server on a free port (or the one given) with tables of size entries:
    // coil and input status k hold k % 3 == 0, holding register k 1000 + k, input register
    // k 2000 + k; an address at or past size is answered with exception 02.
    explicit PyModbusServer(int size = 100, int port = 0);
    ~PyModbusServer();
    PyModbusServer(const PyModbusServer&) = delete;
    PyModbusServer& operator=(const PyModbusServer&) = delete;

    bool ready() const { return ready_; }
    int port() const { return port_; }
    // The values of a table ("co", "di", "hr", "ir") read from the data store itself.
    QList<int> get(const char* table, int address, int count);
    void set(const char* table, int address, const QList<int>& values);
    // Ends the server at once (a dropped connection for its clients).
    void kill();

private:
    QByteArray command(const QByteArray& line);

    QProcess process_;
    int port_ = 0;
    bool ready_ = false;
};

// Accepts connections and reads them, and never answers.
class SilentServer {
public:
    SilentServer();
    int port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

// Answers every request with a frame whose byte count does not match its data.
class MalformedServer {
public:
    MalformedServer();
    int port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

} // namespace marvex::test
