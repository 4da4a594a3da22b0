#pragma once
// What a scan's result becomes: its CSV file, its holes as a list, and the request rows or the
// signals of the ranges it found. The conversions give the new lists; the window applies them
// as one undoable edit.
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/scan/ScanResult.h"
#include "core/signals/Signal.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QStringList>

namespace marvex {

class MessageTable;

// A range or a hole (one of the two is set), in the order the CSV file and the window show them:
// by unit, table as scanned, first address.
struct ScanLine {
    const ScanRange* range = nullptr;
    const ScanHole* hole = nullptr;
};
std::vector<ScanLine> scanLinesOf(const ScanResult& result);
// An answer in the language of the table: "data", "exception 2", "no answer".
QString scanAnswerWords(const ScanAnswer& answer, const MessageTable& messages);
// The first values of a range, blank-separated, with "..." after them when it holds more.
QString firstValuesText(const ScanRange& range, int shown);

// The CSV form: a header line, then a line for each range and hole by unit, table and first
// address: Slave (HOST:PORT), Unit, Table, First, Last, Count, Answer ("data", "exception N",
// "none") and, for a range, its Values one after the other, blank-separated. UTF-8 with a
// byte-order mark, commas and CR LF, as every CSV file of Marvex.
QByteArray scanCsv(const ScanResult& result);
// Writes scanCsv(result) into the file at path, replacing it whole; the error names the file
// (Msg::CsvNotWritten) with the reason.
Result<> writeScanCsv(const QString& path, const ScanResult& result, const MessageTable& messages);

// A hole with the slave it belongs to.
struct SlaveHole {
    QString slave; // the host as scanned
    int port = 502;
    int unit = 1;
    ModbusTable table = ModbusTable::HoldingRegister;
    int first = 0;
    int last = 0;
    ScanAnswer answer;
    bool operator==(const SlaveHole&) const = default;
};
std::vector<SlaveHole> slaveHolesOf(const ScanResult& result);

// The read list with rows for the ranges appended after its last row: one row per range, split
// where a range holds more points than a row carries (maxPoints), each placed in the input
// area after the last byte the rows before it take, Poll Time 1000, Max Error 0, Swap as the
// file's default, the Mnemonic naming the table and address. Each row added passes the row
// checks of OK (checkRequestRow); the first that does not (the area full, the list full) ends
// the adding, and what it left out is said in `leftOut`.
struct ScanRows {
    RequestTable table;
    int added = 0;
    QString leftOut; // empty when every range became rows
};
// Fails when the scanned host is no IPv4 address (a row names its slave by one).
Expected<ScanRows, QString> readListWithScanRanges(const RequestTable& read, const ScanResult& result,
                                                   const AccessParameters& params, const MessageTable& messages);

// The signal list with a signal for each address of the ranges that no signal of the list
// already names (same slave, port, unit, table and address): UINT16 for a register, BOOL for a
// bit, of the read list, named after table and address ("HR100", "U2_C7" for a unit other than
// 1; a name the list has already gets "_2", "_3" ...). Each is read with signalOf; fails with
// the faults of the first it refuses (the host no IPv4 address among them).
Expected<SignalList, QString> signalsWithScanRanges(const SignalList& signalList, const ScanResult& result,
                                                    const MessageTable& messages);

} // namespace marvex
