/*
 * Turns the result of a Modbus scan into the forms other parts use: ordered lines, CSV, holes with
 * their slave, rows for the read list and signals. The CSV goes through scanLinesOf, which merges
 * ranges and holes into one order; the rows and signals are made from the answered ranges alone.
 * Both of these work on a copy of the list they are given and share proposedName, so a row and the
 * signal at its first address start from the same name. They differ on refusal: rows that fit are
 * kept and the rest counted, whereas one refused signal fails the whole call.
 */
#include "core/scan/ScanForms.h"

#include "core/access/RequestRules.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/SlaveSubstitution.h"
#include "core/signals/SignalFields.h"
#include "core/tables/Csv.h"
#include "foundation/Files.h"

#include <QDir>
#include <algorithm>
#include <set>
#include <tuple>

namespace marvex {

namespace {

QString slaveText(const ScanResult& result)
{
    return SlaveTarget{result.host, result.port}.text();
}

// "HR100", with "U2_" before it for a unit other than 1.
QString proposedName(int unit, ModbusTable table, int address)
{
    // Indexed by the numeric value of the table, so the entries must keep the order of
    // ModbusTable, and a value outside 0 to 3 would read past the array.
    static const char* const prefixes[] = {"C", "DI", "HR", "IR"};
    const QString name = QLatin1String(prefixes[int(table)]) + QString::number(address);
    return unit == 1 ? name : QStringLiteral("U%1_").arg(unit) + name;
}

} // namespace

// The lines hold pointers into the result's ranges and holes, so the result must outlive them and
// its vectors must not change meanwhile.
std::vector<ScanLine> scanLinesOf(const ScanResult& result)
{
    // Tables rank by first appearance, ranges before holes. With ranges in HR then C and a hole in
    // IR, the ranks are HR 0, C 1 and IR 2, the same for every unit.
    std::vector<ModbusTable> order;
    const auto orderOf = [&](ModbusTable table) {
        auto found = std::find(order.begin(), order.end(), table);
        if (found == order.end())
            found = order.insert(order.end(), table);
        return int(found - order.begin());
    };
    struct Keyed {
        std::tuple<int, int, int> key; // unit, table as scanned, first address
        ScanLine line;
    };
    std::vector<Keyed> keyed;
    for (const ScanRange& r : result.ranges)
        keyed.push_back(Keyed{{r.unit, orderOf(r.table), r.first}, ScanLine{&r, nullptr}});
    for (const ScanHole& h : result.holes)
        keyed.push_back(Keyed{{h.unit, orderOf(h.table), h.first}, ScanLine{nullptr, &h}});
    // Ranges were added before holes, and the stable sort keeps that order where unit, table and
    // first address are equal.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<ScanLine> lines;
    lines.reserve(keyed.size());
    for (const Keyed& k : keyed)
        lines.push_back(k.line);
    return lines;
}

QString scanAnswerWords(const ScanAnswer& answer, const MessageTable& messages)
{
    switch (answer.kind) {
    case ScanAnswer::Kind::Data: return messages.msg(Msg::ScanAnswerData);
    case ScanAnswer::Kind::Exception: return messages.msg(Msg::ScanAnswerException).arg(answer.exception);
    case ScanAnswer::Kind::None: break;
    }
    // Reached by None, and also by a kind the switch does not list, so every path returns a text.
    return messages.msg(Msg::ScanAnswerNone);
}

// Three shown of the values 1 to 5 gives "1 2 3 ..."; exactly three values give no dots.
QString firstValuesText(const ScanRange& range, int shown)
{
    QStringList values;
    for (qsizetype k = 0; k < range.values.size() && k < shown; ++k)
        values << QString::number(range.values[k]);
    if (range.values.size() > shown)
        values << QStringLiteral("...");
    return values.join(QLatin1Char(' '));
}

QByteArray scanCsv(const ScanResult& result)
{
    QString text = csv::recordLine({QStringLiteral("Slave"), QStringLiteral("Unit"), QStringLiteral("Table"),
                                    QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Count"),
                                    QStringLiteral("Answer"), QStringLiteral("Values")});
    const QString slave = slaveText(result);
    for (const ScanLine& line : scanLinesOf(result)) {
        // scanLinesOf sets exactly one of the two pointers, so the other branch can use the hole
        // without a test.
        if (line.range) {
            const ScanRange& r = *line.range;
            QStringList values;
            values.reserve(r.values.size());
            for (quint16 v : r.values)
                values << QString::number(v);
            text += csv::recordLine({slave, QString::number(r.unit), QLatin1String(modbusTableName(r.table)),
                                     QString::number(r.first), QString::number(r.last), QString::number(r.count()),
                                     scanAnswerText(ScanAnswer::data()), values.join(' ')});
        } else {
            const ScanHole& h = *line.hole;
            // Both ends belong to the hole: 10 to 19 counts as 10 addresses. The values column
            // stays empty but is still written, so each record has all eight columns.
            text += csv::recordLine({slave, QString::number(h.unit), QLatin1String(modbusTableName(h.table)),
                                     QString::number(h.first), QString::number(h.last),
                                     QString::number(h.last - h.first + 1), scanAnswerText(h.answer), QString()});
        }
    }
    return csv::withByteOrderMark(text);
}

Result<> writeScanCsv(const QString& path, const ScanResult& result, const MessageTable& messages)
{
    if (const Result<> written = writeFileAtomically(path, scanCsv(result)); !written)
        return fail(withReason(messages.msg(Msg::CsvNotWritten).arg(QDir::toNativeSeparators(path)), written.error()));
    return {};
}

// Repeats the scan's host and port in each entry, so holes of several slaves can stand in one list
// and still be told apart.
std::vector<SlaveHole> slaveHolesOf(const ScanResult& result)
{
    std::vector<SlaveHole> holes;
    holes.reserve(result.holes.size());
    for (const ScanHole& h : result.holes)
        holes.push_back(SlaveHole{result.host, result.port, h.unit, h.table, h.first, h.last, h.answer});
    return holes;
}

// Appends rows below the last used one and leaves the given table as it was. Only a host that is
// no valid address fails the call; rows that cannot be added are reported through leftOut beside
// those that were.
Expected<ScanRows, QString> readListWithScanRanges(const RequestTable& read, const ScanResult& result,
                                                   const AccessParameters& params, const MessageTable& messages)
{
    if (IP_Not_Valid(result.host))
        return fail(messages.msg(Msg::ScanSlaveNotIpv4).arg(result.host));
    ScanRows rows{read, 0, {}};
    RequestTable& table = rows.table;
    int row = table.listLength();
    std::int64_t nextByte = 0;
    // Rows need not be in byte order, so the highest end counts, not that of the last row: rows
    // ending at bytes 9 and 3 give 10. An empty list starts at 0.
    for (int r = 1; r <= row; ++r)
        nextByte = std::max(nextByte, rowExtent(SdoList::Read, table.row(r), params.hardware).lastByte + 1);
    int wanted = 0;
    QString firstFailure;
    for (const ScanRange& range : result.ranges) {
        const bool bits = isBitTable(range.table);
        const RequestType type =
            bits ? (range.table == ModbusTable::Coil ? RequestType::CoilStatus : RequestType::InputStatus)
                 : (range.table == ModbusTable::HoldingRegister ? RequestType::HoldingRegister
                                                                : RequestType::InputRegister);
        int most = maxPoints(SdoList::Read, type);
        if (!params.dipSwitch())
            most = std::min(most, kOlderMaxPoints);
        // Splits a range into requests of at most the allowed points. With a limit of 100,
        // addresses 0 to 249 become 100 points from 0, 100 from 100 and 50 from 200.
        for (int first = range.first; first <= range.last; first += most) {
            const int points = std::min(most, range.last - first + 1);
            ++wanted;
            // After the first failure the loops go on only to count the rows wanted. Nothing later
            // is added, even if it would fit, so the added rows cover the scan up to one point
            // without gaps.
            if (!firstFailure.isEmpty())
                continue;
            if (row >= RequestTable::MaxRows) {
                firstFailure = messages.msg(Msg::ScanRowsListFull).arg(RequestTable::MaxRows);
                continue;
            }
            RequestRow candidate;
            candidate[R_Enable] = QStringLiteral("Y");
            candidate[R_IP] = result.host;
            candidate[R_Port] = QString::number(result.port);
            candidate[R_Slave_ID] = QString::number(range.unit);
            candidate[R_Type] = QLatin1String(requestTypeText(type));
            candidate[R_Address_Mod] = QString::number(first);
            candidate[R_NPoint] = QString::number(points);
            candidate[R_PollTime] = QStringLiteral("1000");
            candidate[R_MaxError] = QStringLiteral("0");
            // Each row starts at bit 0 of the first byte after the rows before it, so bit rows do
            // not share a byte either.
            candidate[R_Address_Profi] = QString::number(nextByte);
            candidate[R_Bit] = QStringLiteral("0");
            candidate[R_Swap] = QStringLiteral("Y");
            candidate[R_Mnemonic] = proposedName(range.unit, range.table, first);
            // The check takes the table and a row number, so the candidate has to be in place
            // before it can be judged.
            table.row(row + 1) = candidate;
            const std::vector<RowCheckFailure> failures = checkRequestRow(table, row + 1, params, true);
            if (!failures.empty()) {
                firstFailure = failureText(SdoList::Read, failures.front(), messages);
                // Puts back what the given table holds in this row, so a refused candidate does
                // not stay in the result.
                table.row(row + 1) = read.row(row + 1);
                continue;
            }
            ++row;
            ++rows.added;
            nextByte = rowExtent(SdoList::Read, candidate, params.hardware).lastByte + 1;
        }
    }
    // With 5 rows wanted and 3 added, the text gets 2, 5 and the first reason. It stays empty when
    // all rows were added.
    if (!firstFailure.isEmpty())
        rows.leftOut = messages.msg(Msg::ScanRowsLeftOut).arg(wanted - rows.added).arg(wanted).arg(firstFailure);
    return rows;
}

// Adds one signal for each answered address that has none yet, behind the existing signals. It is
// all or nothing: the first signal that signalOf refuses ends the call with its faults.
Expected<SignalList, QString> signalsWithScanRanges(const SignalList& signalList, const ScanResult& result,
                                                    const MessageTable& messages)
{
    if (IP_Not_Valid(result.host))
        return fail(messages.msg(Msg::ScanSlaveNotIpv4).arg(result.host));
    SignalList out = signalList;
    std::set<QString> names;
    std::set<std::tuple<int, int, int, int>> named; // unit, table, address, bit of this slave and port
    for (const Signal& s : signalList) {
        names.insert(s.name);
        // Only signals of this slave and port count as covering an address, whereas names are
        // collected from all signals because they have to differ across the whole list.
        if (s.slave.text() == result.host && s.port == result.port)
            named.insert({s.unit, int(s.table), s.address, s.bit.value_or(-1)});
    }
    for (const ScanRange& range : result.ranges) {
        for (int address = range.first; address <= range.last; ++address) {
            // The -1 stands for a signal without a bit. One that names bit 3 of a register does
            // not cover it, so the whole register still gets its own signal.
            if (named.count({range.unit, int(range.table), address, -1}))
                continue;
            QString name = proposedName(range.unit, range.table, address);
            // If HR100 is taken, HR100_2 is tried, then HR100_3. Each try starts again from the
            // plain name, so suffixes do not pile up.
            for (int n = 2; names.count(name); ++n)
                name = proposedName(range.unit, range.table, address) + QStringLiteral("_%1").arg(n);
            SignalTexts texts;
            texts[int(SignalField::Name)] = name;
            texts[int(SignalField::List)] = QLatin1String(signalListName(SdoList::Read));
            texts[int(SignalField::Slave)] = SlaveTarget{result.host, result.port}.text();
            texts[int(SignalField::Unit)] = QString::number(range.unit);
            texts[int(SignalField::Table)] = QLatin1String(modbusTableName(range.table));
            texts[int(SignalField::Address)] = QString::number(address);
            // Each register becomes its own 16-bit signal; a value spread over two registers
            // appears as two signals.
            texts[int(SignalField::Type)] = isBitTable(range.table) ? QStringLiteral("BOOL") : QStringLiteral("UINT16");
            Expected<Signal, std::vector<SignalFault>> signal = signalOf(texts, messages);
            if (!signal) {
                QStringList faults;
                for (const SignalFault& f : signal.error())
                    faults << QStringLiteral("%1: %2").arg(QLatin1String(signalFieldName(f.field)), f.text);
                return fail(faults.join(QStringLiteral("; ")));
            }
            // Recorded at once, so a later address in this call cannot be given the same name.
            names.insert(name);
            out.push_back(std::move(signal).value());
        }
    }
    return out;
}

} // namespace marvex
