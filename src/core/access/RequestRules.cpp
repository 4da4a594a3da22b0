/*
 * Turns a row of texts into a Modbus request or into the checks it fails. parseRequestRow does the
 * reading and checking; checkRequestRow, checkRequestTable and readRequestList pass its results on
 * for one row or for the rows that isRowChecked lets through, up to the end of the list. Port,
 * slave ID, poll time, error limit and start bit are checked only when params.dipSwitch() holds.
 * The functions at the end turn failures and left-out rows into message texts.
 */
#include "core/access/RequestRules.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "foundation/Convert.h"
#include "core/lang/MessageTable.h"

#include <algorithm>

namespace marvex {

namespace {

// rowCheckRule finds a rule at the check's value less one, so the rows must stand in the order of
// RowCheck, whose first value is 1. The last column tells whether the bound is added to the
// message.
constexpr RowCheckRule kRowChecks[] = {
    {RowCheck::SlaveIp, R_IP, Msg::AccessReadCheckSlaveIp, Msg::AccessWriteCheckSlaveIp, false},
    {RowCheck::Port, R_Port, Msg::AccessReadCheckPort, Msg::AccessWriteCheckPort, false},
    {RowCheck::SlaveId, R_Slave_ID, Msg::AccessReadCheckSlaveId, Msg::AccessWriteCheckSlaveId, false},
    {RowCheck::Type, R_Type, Msg::AccessReadCheckType, Msg::AccessWriteCheckType, false},
    {RowCheck::Address, R_Address_Mod, Msg::AccessReadCheckAddress, Msg::AccessWriteCheckAddress, false},
    {RowCheck::Points, R_NPoint, Msg::AccessReadCheckPoints, Msg::AccessWriteCheckPoints, true},
    {RowCheck::PollTime, R_PollTime, Msg::AccessReadCheckPollTime, Msg::AccessWriteCheckPollTime, false},
    {RowCheck::MaxError, R_MaxError, Msg::AccessReadCheckMaxError, Msg::AccessWriteCheckMaxError, false},
    {RowCheck::Position, R_Address_Profi, Msg::AccessReadCheckPosition, Msg::AccessWriteCheckPosition, true},
    {RowCheck::StartBit, R_Bit, Msg::AccessReadCheckStartBit, Msg::AccessWriteCheckStartBit, false},
    {RowCheck::AreaEnd, R_Address_Profi, Msg::AccessReadCheckAreaEnd, Msg::AccessWriteCheckAreaEnd, false},
    {RowCheck::ModbusRange, R_Address_Mod, Msg::AccessReadCheckModbusRange, Msg::AccessWriteCheckModbusRange, false},
};
// Catches a missing or surplus row as long as ModbusRange is the last check; it does not notice
// two rows in the wrong order.
static_assert(std::size(kRowChecks) == std::size_t(RowCheck::ModbusRange));

// A field as a number for the checks: -1 when the text is no number.
std::int64_t number(const QString& text, int fallback = -1)
{
    // The result has 64 bits, so later sums such as address + points cannot overflow.
    return toInt(text).value_or(fallback);
}

bool inRange(std::int64_t v, std::int64_t low, std::int64_t high)
{
    return v >= low && v <= high;
}

} // namespace

std::optional<std::array<int, 4>> ipv4Octets(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::array<int, 4> octets{};
    QStringView rest = text;
    for (int part = 1; part <= 4; ++part) {
        QStringView taken;
        if (part < 4) {
            // Parts one to three must end at a dot. Without one, taken stays empty and is what
            // toInt gets to read.
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                taken = rest.left(dot);
                rest = rest.mid(dot + 1);
            }
        } else {
            // The last part takes the whole rest, so a surplus such as ".5" is not cut off but
            // goes into the text read as a number.
            taken = rest;
        }
        const std::optional<int> v = toInt(taken);
        if (!v || *v < 0 || *v > 255)
            return std::nullopt;
        octets[std::size_t(part - 1)] = *v;
    }
    return octets;
}

bool IP_Not_Valid(const QString& text)
{
    return !ipv4Octets(text).has_value();
}

// A text that is no type of the list gives false, so such a row is measured as registers.
bool isBitType(SdoList list, const QString& type)
{
    const std::optional<RequestType> t = requestTypeOf(list, type);
    return t && isBitRequestType(*t);
}

bool isRowEnabled(const RequestRow& row)
{
    return row[R_Enable] == QLatin1String("Y");
}

bool isFlagCellTicked(RequestField field, const QString& text)
{
    if (field == R_OnChange)
        return isOnChangeOn(text.toStdString());
    // The comparison is exact: a lower-case "y" does not count as ticked.
    return text == QLatin1String("Y");
}

int maxPoints(SdoList list, RequestType type)
{
    // The limit of the function that carries several points of the type.
    return modbusFunction(functionCodeOf(list, type, 2))->maxPoints;
}

RowExtent rowExtent(SdoList list, const RequestRow& row, Hardware hardware)
{
    const bool bits = isBitType(list, row[R_Type]);
    // Where the Start Bit counts, a text that is no number is taken as 0, whereas Position and
    // NPoint turn into -1, which a series fill reports as no number.
    const std::int64_t startBit = bits && hardware == Hardware::WithDipSwitch ? number(row[R_Bit], 0) : 0;
    return rowExtentOf(bits, number(row[R_Address_Profi]), number(row[R_NPoint]), startBit);
}

const RowCheckRule& rowCheckRule(RowCheck check)
{
    return kRowChecks[std::size_t(check) - 1];
}

bool isRowChecked(const RequestTable& table, int row, const AccessParameters& params)
{
    // With the jumper hardware a row counts whether it is enabled or not.
    return isRowEnabled(table.row(row)) || params.hardware == Hardware::WithJumper;
}

// The checks go on after a failure, so one pass gathers them all; with firstOnly the later ones
// still run but are not stored. The request is filled exactly when failures is empty.
RowRead parseRequestRow(const RequestTable& table, int rowNumber, const AccessParameters& params, bool firstOnly)
{
    const SdoList list = table.list();
    const RequestRow& row = table.row(rowNumber);
    const bool current = params.dipSwitch();
    const bool enabled = isRowEnabled(row);
    const std::int64_t area = params.areaSize(list);
    // The Type is read once; the checks of the points and of the bytes they take use it.
    std::optional<RequestType> type = requestTypeOf(list, row[R_Type]);
    // Without the DIP switch, a row that is not enabled is still checked. Its blank Type is
    // therefore read as holding registers, while an enabled row with a blank Type fails the Type
    // check.
    if (!type && !current && !enabled && trimControl(row[R_Type]).isEmpty())
        type = RequestType::HoldingRegister;
    const bool bits = type && isBitRequestType(*type);
    // A text that is no type counts as a register type for the bound shown. The older image
    // holds NPoint in one byte, so its bit rows take at most 255 points.
    const std::int64_t typeMaxPoints = maxPoints(list, type.value_or(RequestType::HoldingRegister));
    const std::int64_t maxPoint = current ? typeMaxPoints : std::min<std::int64_t>(typeMaxPoints, kOlderMaxPoints);

    RowRead read;
    std::vector<RowCheckFailure>& failures = read.failures;
    // bound is the limit a message can show after its text; checks without one leave it empty.
    auto check = [&](RowCheck c, bool passes, std::optional<std::int64_t> bound = std::nullopt) {
        if (!passes && !(firstOnly && !failures.empty()))
            failures.push_back({rowNumber, c, bound});
    };
    const std::optional<std::array<int, 4>> ip = ipv4Octets(row[R_IP]);
    check(RowCheck::SlaveIp, ip.has_value());
    const std::int64_t port = number(row[R_Port]);
    const std::int64_t unit = number(row[R_Slave_ID]);
    if (current) {
        check(RowCheck::Port, inRange(port, 0, 65535));
        check(RowCheck::SlaveId, inRange(unit, 1, 255));
    }
    check(RowCheck::Type, type.has_value());
    const std::int64_t address = number(row[R_Address_Mod]);
    const std::int64_t points = number(row[R_NPoint]);
    check(RowCheck::Address, inRange(address, 0, 65535));
    check(RowCheck::Points, inRange(points, 1, maxPoint), maxPoint);
    const std::int64_t pollTime = number(row[R_PollTime]);
    const std::int64_t maxErrors = number(row[R_MaxError]);
    if (current) {
        // A read needs a poll time of at least 1, while a write may have 0.
        check(RowCheck::PollTime, inRange(pollTime, list == SdoList::Read ? 1 : 0, 100000000));
        check(RowCheck::MaxError, inRange(maxErrors, 0, 100000000));
    }
    const std::int64_t position = number(row[R_Address_Profi]);
    // The bound is the highest Position allowed: an area of 200 bytes takes 0 to 199.
    check(RowCheck::Position, inRange(position, 0, area - 1), area - 1);
    // A text that is no number becomes -1 here and fails the range check that follows. Where the
    // Start Bit does not count it is 0 and goes unchecked.
    const std::int64_t startBit = current && bits ? number(row[R_Bit]) : 0;
    if (current && bits)
        check(RowCheck::StartBit, inRange(startBit, 0, 7));
    // The bytes from the Position on, as the map counts them (a Start Bit that is no number as 0).
    const std::int64_t extentStartBit = current && bits ? number(row[R_Bit], 0) : 0;
    // This runs even when Position or NPoint has failed, so one wrong number can give two
    // failures. lastByte is itself taken by the row, hence < and not <=.
    check(RowCheck::AreaEnd, rowExtentOf(bits, position, points, extentStartBit).lastByte < area);
    // The sum is one past the last address used, so it may equal the size of the address space:
    // with 65536 addresses, 65530 takes 6 points but not 7.
    check(RowCheck::ModbusRange, address + points <= kModbusAddressSpace);
    if (!failures.empty())
        return read;

    // The checks above have passed, so ip and type hold values and the numbers cast to int are in
    // range. Moving this ahead of the return would break both.
    ModbusRequest& r = read.request.emplace();
    r.list = list;
    r.row = rowNumber;
    r.enabled = enabled;
    r.slave = Ipv4Address::of(*ip);
    r.type = *type;
    // The function depends on the real number of points, so one point may get a different code
    // than several of the same type.
    r.function = functionCodeOf(list, *type, points);
    r.address = int(address);
    r.points = int(points);
    r.position = int(position);
    r.startBit = int(startBit);
    r.mnemonic = row[R_Mnemonic];
    if (current) {
        r.port = int(port);
        r.unit = int(unit);
        r.pollTimeMs = pollTime;
        r.maxErrors = maxErrors;
        // A read request never gets onChange, whatever its cell holds.
        r.onChange = list == SdoList::Write && isFlagCellTicked(R_OnChange, row[R_OnChange]);
        r.swap = isFlagCellTicked(R_Swap, row[R_Swap]);
    } else {
        // The row's own port was not checked here, so the one from the parameters is used. Unit,
        // poll time, error limit, onChange and swap keep the defaults of ModbusRequest.
        r.port = params.defaultPort;
    }
    return read;
}

std::vector<RowCheckFailure> checkRequestRow(const RequestTable& table, int rowNumber, const AccessParameters& params,
                                             bool firstOnly)
{
    return parseRequestRow(table, rowNumber, params, firstOnly).failures;
}

// A bad row adds its failures and the loop goes on, so requests may hold just the good rows. Look
// at failures before taking requests for the complete list.
RequestListRead readRequestList(const RequestTable& table, const AccessParameters& params)
{
    RequestListRead list;
    const int length = table.listLength();
    for (int r = 1; r <= length; ++r) {
        if (!isRowChecked(table, r, params))
            continue;
        RowRead row = parseRequestRow(table, r, params);
        list.failures.insert(list.failures.end(), row.failures.begin(), row.failures.end());
        if (row.request)
            list.requests.push_back(std::move(*row.request));
    }
    return list;
}

std::vector<RowCheckFailure> checkRequestTable(const RequestTable& table, const AccessParameters& params,
                                               bool firstOnly)
{
    std::vector<RowCheckFailure> failures;
    const int length = table.listLength();
    for (int r = 1; r <= length; ++r) {
        if (!isRowChecked(table, r, params))
            continue;
        const std::vector<RowCheckFailure> rowFailures = checkRequestRow(table, r, params, firstOnly);
        failures.insert(failures.end(), rowFailures.begin(), rowFailures.end());
        // With firstOnly the first failing row ends the search, so the result holds one failure at
        // most.
        if (firstOnly && !failures.empty())
            break;
    }
    return failures;
}

namespace {
QString checkTextWithBound(SdoList list, const RowCheckFailure& failure, const MessageTable& messages)
{
    const RowCheckRule& rule = rowCheckRule(failure.check);
    QString text = messages.msg(list == SdoList::Read ? rule.read : rule.write);
    // The number follows the message directly, so the message has to bring its own space before
    // it.
    if (rule.showsBound && failure.bound)
        text += QString::number(*failure.bound);
    return text;
}
} // namespace

QString failureText(SdoList list, const RowCheckFailure& failure, const MessageTable& messages)
{
    return messages.msg(Msg::AccessErrorRow) + QString::number(failure.row)
           + checkTextWithBound(list, failure, messages);
}

// The same check text without the row number, for places where the row is already plain. Leading
// exclamation marks and white space go in any mix: "! ! Port" becomes "Port", and a text of
// nothing else becomes empty.
QString failureCheckText(SdoList list, const RowCheckFailure& failure, const MessageTable& messages)
{
    QString text = checkTextWithBound(list, failure, messages);
    qsizetype start = 0;
    while (start < text.size() && (text[start] == QLatin1Char('!') || text[start].isSpace()))
        ++start;
    return text.mid(start);
}

Msg listCaption(SdoList list)
{
    return list == SdoList::Read ? Msg::AccessReadTab : Msg::AccessWriteTab;
}

// The end row is mentioned only if it holds text that would be lost. With text in end row 8 and no
// rows below, the question names row 8 alone. The arguments go into arg together, so a % sign in
// the caption is not taken for a place marker.
QString rowsLeftOutQuestion(SdoList list, const RequestTable::RowsLeftOut& left, const MessageTable& messages)
{
    const QString& caption = messages.msg(listCaption(list));
    const QString endRow = QString::number(left.endRow);
    const QString below = QString::number(left.rowsBelow);
    if (!left.endRowHoldsText)
        return messages.msg(Msg::AccessRowsPastListEnd).arg(caption, endRow, below);
    if (left.rowsBelow == 0)
        return messages.msg(Msg::AccessEndRowLeftOut).arg(caption, endRow);
    return messages.msg(Msg::AccessEndRowAndRowsBelowLeftOut).arg(caption, endRow, below);
}

QString rowLeftOutNote(const RequestTable& table, int row, const MessageTable& messages)
{
    switch (table.rowLeftOut(row)) {
    case RequestTable::LeftOut::EndsList: return messages.msg(Msg::AccessEndRowNotSaved);
    // The row that ends the list comes right after its last one: with a length of 7 the note names
    // row 8.
    case RequestTable::LeftOut::BelowEnd: return messages.msg(Msg::AccessRowNotSaved).arg(table.listLength() + 1);
    case RequestTable::LeftOut::No: break;
    }
    return {};
}

std::optional<RequestTablesFailure> firstRequestTablesFailure(const RequestTable& read, const RequestTable& write,
                                                              const AccessParameters& params)
{
    // The read list is checked first, so its failure in row 300 is given ahead of one in row 1 of
    // the write list.
    for (const RequestTable* table : {&read, &write}) {
        const std::vector<RowCheckFailure> failures = checkRequestTable(*table, params, true);
        if (!failures.empty())
            return RequestTablesFailure{table->list(), failures.front()};
    }
    return std::nullopt;
}

} // namespace marvex
