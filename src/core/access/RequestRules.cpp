#include "core/access/RequestRules.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "foundation/Convert.h"
#include "core/lang/MessageTable.h"

#include <algorithm>

namespace marvex {

namespace {

// The texts of checks 1..11 follow one another, one run per list; check 12 came later.
Msg checkMessage(SdoList list, int check)
{
    if (check == 12)
        return list == SdoList::Read ? Msg::AccessReadCheckModbusRange : Msg::AccessWriteCheckModbusRange;
    return (list == SdoList::Read ? Msg::AccessReadCheck1 : Msg::AccessWriteCheck1) + (check - 1);
}

// A field as a number for the checks: -1 when the text is no number.
std::int64_t number(const QString& text, int fallback = -1)
{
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
    QString rest = text;
    for (int part = 1; part <= 4; ++part) {
        QString taken;
        if (part < 4) {
            const qsizetype dot = rest.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                taken = rest.left(dot);
                rest = rest.mid(dot + 1);
            }
        } else {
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
    return text == QLatin1String("Y");
}

int maxPoints(SdoList list, const QString& type)
{
    // The limit of the function that carries several points of the type; a text that is no
    // type of the list counts as a register type.
    const RequestType t = requestTypeOf(list, type).value_or(RequestType::HoldingRegister);
    return modbusFunction(functionCodeOf(list, t, 2))->maxPoints;
}

RowExtent rowExtent(SdoList list, const RequestRow& row, int hardType)
{
    RowExtent e;
    e.bits = isBitType(list, row[R_Type]);
    e.position = number(row[R_Address_Profi]);
    e.points = number(row[R_NPoint]);
    if (!e.bits) {
        e.lastByte = e.position + 2 * e.points - 1;
        return e;
    }
    e.startBit = hardType == 1 ? number(row[R_Bit], 0) : 0;
    e.lastByte = e.position + (e.points + e.startBit - 1) / 8;
    return e;
}

std::int64_t lastByteOfRow(SdoList list, const RequestRow& row, int hardType)
{
    return rowExtent(list, row, hardType).lastByte;
}

std::vector<RowCheckFailure> checkRequestRow(const RequestTable& table, int rowNumber, const AccessParameters& params,
                                             bool firstOnly)
{
    const SdoList list = table.list();
    const RequestRow& row = table.row(rowNumber);
    const bool current = params.Hard_Type == 1;
    const std::int64_t area = params.areaSize(list);
    // The older image holds NPoint in one byte, so its bit rows take at most 255 points.
    const std::int64_t maxPoint =
        current ? maxPoints(list, row[R_Type]) : std::min<std::int64_t>(maxPoints(list, row[R_Type]), kOlderMaxPoints);

    std::vector<RowCheckFailure> failures;
    auto check = [&](int n, bool passes, std::optional<std::int64_t> bound = std::nullopt) {
        if (!passes && !(firstOnly && !failures.empty()))
            failures.push_back({rowNumber, n, bound});
    };
    check(1, !IP_Not_Valid(row[R_IP]));
    if (current) {
        check(2, inRange(number(row[R_Port]), 0, 65535));
        check(3, inRange(number(row[R_Slave_ID]), 1, 255));
    }
    check(4, requestTypeOf(list, row[R_Type]).has_value());
    check(5, inRange(number(row[R_Address_Mod]), 0, 65535));
    check(6, inRange(number(row[R_NPoint]), 1, maxPoint), maxPoint);
    if (current) {
        check(7, inRange(number(row[R_PollTime]), list == SdoList::Read ? 1 : 0, 100000000));
        check(8, inRange(number(row[R_MaxError]), 0, 100000000));
    }
    check(9, inRange(number(row[R_Address_Profi]), 0, area - 1), area - 1);
    if (current && isBitType(list, row[R_Type]))
        check(10, inRange(number(row[R_Bit]), 0, 7));
    check(11, lastByteOfRow(list, row, params.Hard_Type) < area);
    check(12, number(row[R_Address_Mod]) + number(row[R_NPoint]) <= kModbusAddressSpace);
    return failures;
}

std::vector<RowCheckFailure> checkRequestTable(const RequestTable& table, const AccessParameters& params,
                                               bool firstOnly)
{
    std::vector<RowCheckFailure> failures;
    for (int r = 1; r <= RequestTable::MaxRows && !table.endsList(r); ++r) {
        if (!isRowEnabled(table.row(r)))
            continue;
        const std::vector<RowCheckFailure> rowFailures = checkRequestRow(table, r, params, firstOnly);
        failures.insert(failures.end(), rowFailures.begin(), rowFailures.end());
        if (firstOnly && !failures.empty())
            break;
    }
    return failures;
}

RequestField RowCheckFailure::field() const
{
    static constexpr RequestField kChecked[] = {
        R_IP,       R_Port,     R_Slave_ID,      R_Type, R_Address_Mod,   R_NPoint,
        R_PollTime, R_MaxError, R_Address_Profi, R_Bit,  R_Address_Profi, R_Address_Mod};
    return check >= 1 && check <= int(std::size(kChecked)) ? kChecked[check - 1] : R_Enable;
}

QString failureText(SdoList list, const RowCheckFailure& failure, const MessageTable& messages)
{
    QString text = messages.msg(Msg::AccessErrorRow) + QString::number(failure.row)
                   + messages.msg(checkMessage(list, failure.check));
    if (failure.bound)
        text += QString::number(*failure.bound);
    return text;
}

Msg listCaption(SdoList list)
{
    return list == SdoList::Read ? Msg::AccessReadTab : Msg::AccessWriteTab;
}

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
    case RequestTable::LeftOut::BelowEnd: return messages.msg(Msg::AccessRowNotSaved).arg(table.listLength() + 1);
    case RequestTable::LeftOut::No: break;
    }
    return {};
}

std::optional<RequestTablesFailure> firstRequestTablesFailure(const RequestTable& read, const RequestTable& write,
                                                              const AccessParameters& params)
{
    for (const RequestTable* table : {&read, &write}) {
        const std::vector<RowCheckFailure> failures = checkRequestTable(*table, params, true);
        if (!failures.empty())
            return RequestTablesFailure{table->list(), failures.front()};
    }
    return std::nullopt;
}

Result<> validateRequestTables(const RequestTable& read, const RequestTable& write, const AccessParameters& params,
                               const MessageTable& messages)
{
    if (const std::optional<RequestTablesFailure> first = firstRequestTablesFailure(read, write, params))
        return fail(failureText(first->list, first->failure, messages));
    return {};
}

QStringList requestTablesFailureTexts(const RequestTable& read, const RequestTable& write,
                                      const AccessParameters& params, const MessageTable& messages)
{
    QStringList texts;
    for (const RequestTable* table : {&read, &write})
        for (const RowCheckFailure& f : checkRequestTable(*table, params))
            texts << failureText(table->list(), f, messages);
    return texts;
}

} // namespace marvex
