/*
 * Puts answers and device objects into text, and joins the results of single reads into runs. The
 * two adding functions compare a new result with the last entry of the list alone, so neighbours
 * join when they come in rising address order within one unit and table; results added out of
 * order stay separate entries.
 */
#include "core/scan/ScanResult.h"

#include <array>

namespace marvex {

QString scanAnswerText(const ScanAnswer& answer)
{
    switch (answer.kind) {
    case ScanAnswer::Kind::Data: return QStringLiteral("data");
    case ScanAnswer::Kind::Exception: return QStringLiteral("exception %1").arg(answer.exception);
    case ScanAnswer::Kind::None: break;
    }
    return QStringLiteral("none");
}

bool unitPresent(const ScanAnswer& answer)
{
    return answer.kind == ScanAnswer::Kind::Data
           || (answer.kind == ScanAnswer::Kind::Exception && answer.exception != 0x0A && answer.exception != 0x0B);
}

QString deviceObjectName(int id)
{
    static constexpr std::array<const char*, 7> names = {"VendorName",         "ProductCode", "MajorMinorRevision",
                                                         "VendorUrl",          "ProductName", "ModelName",
                                                         "UserApplicationName"};
    if (id >= 0 && id < int(names.size()))
        return QLatin1String(names[std::size_t(id)]);
    return QStringLiteral("Object %1").arg(id);
}

QString deviceObjectText(const ModbusDeviceObject& object)
{
    return QString::fromLatin1(object.value);
}

void addScanValues(std::vector<ScanRange>& ranges, int unit, ModbusTable table, int first, const QList<quint16>& values)
{
    // Without values, last would come out as first - 1, a range that ends before it starts.
    if (values.isEmpty())
        return;
    const int last = first + int(values.size()) - 1;
    if (!ranges.empty()) {
        ScanRange& back = ranges.back();
        // A range 0 to 124 grows when values come from 125 on; values from 126 on start a new
        // range.
        if (back.unit == unit && back.table == table && back.last + 1 == first) {
            back.values += values;
            back.last = last;
            return;
        }
    }
    ranges.push_back(ScanRange{unit, table, first, last, values});
}

void addScanHole(std::vector<ScanHole>& holes, int unit, ModbusTable table, int address, const ScanAnswer& answer)
{
    if (!holes.empty()) {
        ScanHole& back = holes.back();
        // The answer must match too: exception 2 at 10 and exception 3 at 11 stay two holes.
        if (back.unit == unit && back.table == table && back.last + 1 == address && back.answer == answer) {
            back.last = address;
            return;
        }
    }
    holes.push_back(ScanHole{unit, table, address, address, answer});
}

} // namespace marvex
