#pragma once
// What a scan of a slave found, as values: which units answered and how, the device's
// identification, the readable ranges of each table with the values read, and the holes (the
// addresses the slave refused with exception 02, 03 or 04, or left unanswered).
#include "core/signals/SignalTypes.h"
#include "core/simulate/ModbusTcp.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace marvex {

// How the slave answered a read: with its data, with an exception (its code), or not at all
// (no answer in time, a dropped connection, or an answer that cannot be used).
struct ScanAnswer {
    enum class Kind : std::uint8_t { Data, Exception, None };
    Kind kind = Kind::None;
    int exception = 0;

    static ScanAnswer data() { return {Kind::Data, 0}; }
    static ScanAnswer exceptionOf(int code) { return {Kind::Exception, code}; }
    static ScanAnswer none() { return {Kind::None, 0}; }
    bool operator==(const ScanAnswer&) const = default;
};

// "data", "exception 2", "none": the form of the JSON, the CSV file and the holes' text.
QString scanAnswerText(const ScanAnswer& answer);

struct ScanUnit {
    int unit = 1;
    ScanAnswer answer;
    bool operator==(const ScanUnit&) const = default;
};

// Whether a unit's answer shows a device behind it: data or an exception other than those a
// gateway gives for a path or device it cannot reach (0A, 0B).
bool unitPresent(const ScanAnswer& answer);

struct ScanRange {
    int unit = 1;
    ModbusTable table = ModbusTable::HoldingRegister;
    int first = 0;
    int last = 0;
    QList<quint16> values; // one per address, first to last (bits as 0 and 1)

    int count() const { return last - first + 1; }
    bool operator==(const ScanRange&) const = default;
};

struct ScanHole {
    int unit = 1;
    ModbusTable table = ModbusTable::HoldingRegister;
    int first = 0;
    int last = 0;
    ScanAnswer answer;
    bool operator==(const ScanHole&) const = default;
};

// The objects of the device identification, by id: 0 vendor name, 1 product code, 2 major and
// minor revision, 3 vendor URL, 4 product name, 5 model name, 6 user application name.
using DeviceIdentification = std::vector<ModbusDeviceObject>;
// "VendorName", "ProductCode", "MajorMinorRevision", "VendorUrl", "ProductName", "ModelName",
// "UserApplicationName"; "Object N" for any other id.
QString deviceObjectName(int id);
// An object's bytes as text (the device sends ASCII; other bytes are read as Latin-1).
QString deviceObjectText(const ModbusDeviceObject& object);

struct ScanResult {
    QString host;
    int port = 502;
    std::vector<ScanUnit> units;
    std::optional<DeviceIdentification> identification; // nullopt: the device has none
    int identificationUnit = 0;
    std::vector<ScanRange> ranges; // by unit, table (in the order scanned) and address
    std::vector<ScanHole> holes;
    int requests = 0; // frames sent
    qint64 elapsedMs = 0;
};

// Adds the address's values or answer to the last range or hole when it continues it, or a new one.
void addScanValues(std::vector<ScanRange>& ranges, int unit, ModbusTable table, int first,
                   const QList<quint16>& values);
void addScanHole(std::vector<ScanHole>& holes, int unit, ModbusTable table, int address, const ScanAnswer& answer);

} // namespace marvex
