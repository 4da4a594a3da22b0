#pragma once
// The rules of a request row: the address check, the type classes, the bytes a row occupies
// in its PROFIBUS area, and the checks of a row that the access dialog runs before writing
// sdo.xml, which marvex-cli check and the image build run as well: the one reading of a row
// into its ModbusRequest.
#include "core/access/ModbusRequest.h"
#include "core/access/RequestTable.h"
#include "core/access/RequestTableFile.h"
#include "core/lang/MessageIds.h"
#include "foundation/Result.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace marvex {

class MessageTable;

// True when the text is no IPv4 address: empty, or one of its four parts not an integer in
// 0..255. Parts 1 to 3 are the texts before the next "." (empty when none is left); part 4
// is the whole rest, so "192.168.1" and "1.2.3.4.5" are not valid.
bool IP_Not_Valid(const QString& text);
// The four octets of a Slave IP Address as IP_Not_Valid takes it apart, first octet first;
// nullopt when IP_Not_Valid refuses the text.
std::optional<std::array<int, 4>> ipv4Octets(const QString& text);

// "Coil Status" (both lists) and "Input Status" (read list) are bit types, read as
// requestTypeOf reads them (trimmed, ignoring case); every other text is a register type.
bool isBitType(SdoList list, const QString& type);

// Whether the row is enabled: its Enable is "Y", exactly as the image builder takes a row and
// the check box shows it ticked (a missing attribute loads as "Y").
bool isRowEnabled(const RequestRow& row);

// Whether a check-box cell of a row (Enable, OnChange, Swap) is ticked: the meaning the image
// gives its text, so that the grid shows what the gateway will do.
bool isFlagCellTicked(RequestField field, const QString& text);

// The highest NPoint of a row of that list and type: 125 / 2000 (read), 123 / 1968 (write);
// on the hardware with jumper at most kOlderMaxPoints, the most its image entry holds.
inline constexpr int kOlderMaxPoints = 255;
int maxPoints(SdoList list, RequestType type);

// Where a row's data lies in its PROFIBUS area (rowExtentOf), read from its texts: Start Bit
// counts only for a bit type on the hardware with DIP switch (default 0) and is 0 otherwise.
// Texts that are no number count as -1. The map of Set Access draws the rows as typed with it.
RowExtent rowExtent(SdoList list, const RequestRow& row, Hardware hardware);

// The checks of a row, in the order they run; their numbers are the order.
enum class RowCheck : int {
    SlaveIp = 1, // the Slave IP Address is an IPv4 address (IP_Not_Valid)
    Port,        // 0..65535, hardware with DIP switch
    SlaveId,     // 1..255, hardware with DIP switch
    Type,        // one of the list's types (requestTypeOf)
    Address,     // 0..65535
    Points,      // 1..maxPoints; the bound is shown
    PollTime,    // read list 1..100000000, write list 0..100000000, hardware with DIP switch
    MaxError,    // 0..100000000, hardware with DIP switch
    Position,    // 0..area size - 1; the bound is shown
    StartBit,    // 0..7, bit types on the hardware with DIP switch
    AreaEnd,     // the bytes from the Position on lie inside the area
    ModbusRange, // Address + NPoint at most 65536
};

// One entry of the table of row checks: the field the check reads, where the user corrects it,
// and its text in each list.
struct RowCheckRule {
    RowCheck check;
    RequestField field;
    Msg read;
    Msg write;
    bool showsBound; // the bound is appended to the text
};
const RowCheckRule& rowCheckRule(RowCheck check);

// One failed check of a row, with the bound shown for Points and Position.
struct RowCheckFailure {
    int row = 0;
    RowCheck check = RowCheck::SlaveIp;
    std::optional<std::int64_t> bound;
    bool operator==(const RowCheckFailure&) const = default;

    RequestField field() const { return rowCheckRule(check).field; }
};

// Whether a row of the list (above the row that ends it) is checked and goes into the image:
// an enabled row, or any row on the hardware with jumper, whose image holds every row.
bool isRowChecked(const RequestTable& table, int row, const AccessParameters& params);

// A row read into its request, or the checks it fails.
struct RowRead {
    std::optional<ModbusRequest> request; // set when no check failed
    std::vector<RowCheckFailure> failures;
};

// The one reading of a row: every check in order (or only the first failing one), and the
// typed request when all pass. The checks of the hardware with DIP switch (Port, Slave ID,
// Poll Time, Max Error, Start Bit) run only there; on the hardware with jumper the hidden
// fields are not read, and a disabled row's blank Type stands for a holding register, as its
// image entry has always held it.
RowRead parseRequestRow(const RequestTable& table, int row, const AccessParameters& params, bool firstOnly = false);

// A list read row by row: the requests of its checked rows (isRowChecked) in row order, and
// the failures of the rows that did not pass.
struct RequestListRead {
    std::vector<ModbusRequest> requests;
    std::vector<RowCheckFailure> failures;
};
RequestListRead readRequestList(const RequestTable& table, const AccessParameters& params);

// The checks of one row in order; every failing one, or only the first.
std::vector<RowCheckFailure> checkRequestRow(const RequestTable& table, int row, const AccessParameters& params,
                                             bool firstOnly = false);

// The failing checks of the list's checked rows (isRowChecked), row by row from row 1 up to the
// end of the list; with firstOnly, the first failure only.
std::vector<RowCheckFailure> checkRequestTable(const RequestTable& table, const AccessParameters& params,
                                               bool firstOnly = false);

// The error text of a failure: Msg::AccessErrorRow, the row number, the check's text and, for
// Points and Position, the bound ("Error row 4!! [Modbus Read] NPoint must be between 1 and 125").
QString failureText(SdoList list, const RowCheckFailure& failure, const MessageTable& messages);
// The check's text alone, for a report that places the failure itself (a file's line): no row
// number and no leading "!!" ("[Modbus Read] NPoint must be between 1 and 125").
QString failureCheckText(SdoList list, const RowCheckFailure& failure, const MessageTable& messages);

// The caption of the list's tab in the access dialog, by which its texts name the list.
Msg listCaption(SdoList list);

// The question OK asks before a save that leaves out rows holding text (rowsLeftOut): it names
// the list by its tab caption, the row that ends it when that row holds text of its own, and
// the number of rows with text below it.
QString rowsLeftOutQuestion(SdoList list, const RequestTable::RowsLeftOut& left, const MessageTable& messages);
// The tooltip of a row that a save leaves out although it holds text (rowLeftOut): why; empty
// for every other row.
QString rowLeftOutNote(const RequestTable& table, int row, const MessageTable& messages);

// The first failure of both lists, read list first, then write list, with its list.
struct RequestTablesFailure {
    SdoList list = SdoList::Read;
    RowCheckFailure failure;
};
std::optional<RequestTablesFailure> firstRequestTablesFailure(const RequestTable& read, const RequestTable& write,
                                                              const AccessParameters& params);

} // namespace marvex
