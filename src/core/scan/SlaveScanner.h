#pragma once
// The scan of one Modbus TCP slave, on the event loop: which units of a range answer, the
// device identification, and for each table the readable ranges and the holes of an address
// range. It sends reads only (ScanRead), one at a time, at most `rate` a second, each due within
// the timeout, through the simulator's connections (SimConnections with its ModbusTcpSession:
// the same strict check of every answer, the same reconnection).
//
// The address scan of a table goes from the first address up. Where it stands on readable
// addresses it reads the most one frame carries (125 registers, 2000 bits); a read refused
// (an exception, no answer, an answer that cannot be used) is narrowed by halving, down to the
// longest read that is answered. Past the end of what is readable it goes one address at a
// time: each address refused is a hole, the first one answered starts large reads again. A
// table the slave refuses with exception 01 (function not supported) is one hole, not read on.
//
// Every read moves the scan on, so that a slave that answers nonsense, drops the connection or
// floods it makes it neither loop nor send faster: a read cut by a drop or answered with a
// frame that cannot be used counts as unanswered. A slave that cannot be reached ends the scan
// at once (Unreachable). One that stops answering ends it (ConnectionLost) with what was found
// so far: three connections in a row lost or failing before a read went over them, or 32
// reads in a row of the address scan with no answer.
#include "core/scan/ScanRead.h"
#include "core/scan/ScanResult.h"
#include "core/simulate/SimConnections.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace marvex {

struct ScanSettings {
    QString host;
    int port = 502;
    int firstUnit = 1;
    int lastUnit = 1;
    std::vector<ModbusTable> tables{ModbusTable::Coil, ModbusTable::DiscreteInput, ModbusTable::HoldingRegister,
                                    ModbusTable::InputRegister};
    int first = 0;
    int last = 65535;
    int rate = 50;        // requests a second at most
    int timeoutMs = 1000; // for each answer
    bool identification = true;
};

// The slave a text names: HOST (port 502) or HOST:PORT with a port of 1 to 65535, the host
// without blanks or a colon; nullopt for any other text.
std::optional<SlaveTarget> scanSlaveOf(const QString& text);

enum class ScanEnd : std::uint8_t { Running, Done, Stopped, Unreachable, ConnectionLost };

struct ScanProgress {
    qint64 done = 0;  // units probed and addresses scanned
    qint64 total = 0; // what the scan has to do, as far as known
    qint64 elapsedMs = 0;
    qint64 leftMs = -1; // the time left, estimated from the pace so far; -1 before any
    int requests = 0;
};

class SlaveScanner : public QObject, private SimConnections::Events {
public:
    explicit SlaveScanner(ScanSettings settings);
    ~SlaveScanner() override;

    void start();
    // Ends the scan at once, with what it found so far (ScanEnd::Stopped).
    void stop();

    ScanEnd end() const { return end_; }
    const ScanResult& result() const { return result_; }
    const SimError& lastError() const { return lastError_; }
    ScanProgress progress() const;
    const ScanSettings& settings() const { return settings_; }

    // Called after each answer, and once when the scan ends.
    std::function<void(const ScanProgress&)> progressed;
    std::function<void(ScanEnd)> finished;

private:
    enum class Phase : std::uint8_t { Units, Identification, Addresses };
    enum class Mode : std::uint8_t { Large, Narrow, Single };

    // SimConnections::Events
    void connectionUp(int connection, bool again, const std::vector<int>& waiting) override;
    void answered(int id, const ModbusAnswer& answer, bool ends) override;
    void sendingEnded(int id, const SimError& error) override;
    void connectionError(int connection, const SimError& error, bool attempt) override;
    void connectionClosed(const SimError& error) override;

    // The next read, or false when the scan has nothing more to read.
    bool nextRead(ScanRead& read);
    void sendNext();
    void scheduleNext();
    qint64 intervalMs() const;             // between two sends, at the rate bound
    void take(const ModbusAnswer& answer); // the answer to the read in flight
    void takeUnit(const ScanAnswer& answer);
    void takeIdentification(const ModbusAnswer& answer);
    void takeAddresses(const ModbusAnswer& answer, const ScanAnswer& kind);
    void nextTable();
    void lost(const SimError& error);
    void finish(ScanEnd end);

    ScanSettings settings_;
    ScanResult result_;
    ScanEnd end_ = ScanEnd::Running;
    SimError lastError_;
    QElapsedTimer clock_;
    std::unique_ptr<SimConnections> connections_;
    QTimer pace_; // the next send, at the rate bound
    qint64 lastSentMs_ = -1;
    int inFlight_ = -1;    // the id of the read on its way
    ScanRead read_;        // that read
    bool waiting_ = false; // a read is due and waits for the connection
    bool everConnected_ = false;
    int lossesInARow_ = 0;     // connections lost before they carried a read
    int unansweredInARow_ = 0; // reads of the address scan

    Phase phase_ = Phase::Units;
    int unit_ = 0; // the unit probed or scanned
    // The identification: the read device id code and object of the next read.
    int idCode_ = 1;
    int idObject_ = 0;
    int idRounds_ = 0;
    // The address scan: the units present, the one and the table scanned, where it stands.
    std::vector<int> present_;
    std::size_t presentIndex_ = 0;
    std::size_t tableIndex_ = 0;
    Mode mode_ = Mode::Large;
    int pos_ = 0;
    int knownGood_ = 0; // Narrow: the longest read from pos_ answered
    int knownBad_ = 0;  // Narrow: the shortest read from pos_ refused
    QList<quint16> goodValues_;
    qint64 addressesDone_ = 0;
};

} // namespace marvex
