/*
 * Shows bytes picked from the input area as values of several types and orders, and turns the
 * reading chosen into a stored signal. The steps form a chain: finderSelectionOf makes one run of
 * bytes, finderCarrierOf ties it to a single request and register address, finderTable decodes it,
 * finderSignal builds a signal from one cell, and addSignal checks and saves it. The carrier holds
 * an index into setup.requests that later steps use without a range check, so it must be passed on
 * with the same, unchanged setup.
 */
#include "core/simulate/ByteOrderFinder.h"

#include "core/access/Configuration.h"
#include "core/lang/MessageTable.h"
#include "core/shell/ActiveConfiguration.h"
#include "core/signals/SignalFields.h"
#include "core/signals/SignalFile.h"
#include "core/signals/SignalPlace.h"
#include "core/simulate/SimulatorTexts.h"

#include <QDir>
#include <algorithm>

namespace marvex {

namespace {

// The most registers a text takes (SignalTypes.h).
constexpr int kLongestText = 123;

// Does not tell registers from bits; finderCarrierOf adds the bitFunction test for that.
bool readsRegisters(const SimRequest& r)
{
    return r.list == SdoList::Read && r.function != 0 && !r.writes();
}

// Function 4 is Modbus Read Input Registers. Any other function counts as holding registers, so
// the answer means something only for a request finderCarrierOf has accepted.
ModbusTable tableOf(const SimRequest& r)
{
    return r.function == 4 ? ModbusTable::InputRegister : ModbusTable::HoldingRegister;
}

// The read requests whose data takes the byte of the input area.
std::vector<int> usersOf(const SimSetup& setup, int byte)
{
    std::vector<int> users;
    // A byte outside the input area has no users, which finderCarrierOf reports in the same way as
    // a byte no request takes.
    if (byte < 0 || byte >= setup.inputBytes)
        return users;
    for (std::size_t n = 0; n < setup.requests.size(); ++n) {
        const SimRequest& r = setup.requests[n];
        // A request that takes only some bits of the byte counts too, so one byte can have several
        // users.
        if (r.list == SdoList::Read && r.function != 0 && r.place().bitsUsedIn(byte) != 0)
            users.push_back(int(n));
    }
    return users;
}

// Whether the order gives a value of its own: a 16-bit value has one reading, a text two (its
// words are never reversed).
bool orderApplies(const SignalType& type, WordOrder order)
{
    // Leaves ABCD and BADC for a text, which differ in the order of the two characters in each
    // register.
    if (type.type == DataType::String)
        return !lowWordFirst(order);
    return type.registers() > 1 || order == WordOrder::ABCD;
}

// A text with its control characters shown as middle dots, so that a cell stays one line.
QString shownText(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = QChar(0x00B7);
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Has three outcomes: an order that does not apply leaves the cell's default state and text, too
// few bytes or a failed decoding give DoesNotFit with a dash, and anything else gives Value.
FinderCell cellOf(const QByteArray& held, ModbusTable table, const SignalType& type, WordOrder order,
                  const MessageTable& messages)
{
    FinderCell cell;
    cell.type = type;
    cell.order = order;
    if (!orderApplies(type, order))
        return cell;
    const SignalCoding coding{table, type, order};
    // Set ahead of both tests, so that each early return below already carries the right state; it
    // is replaced only once decoding has succeeded.
    cell.state = FinderCell::State::DoesNotFit;
    cell.text = QStringLiteral("\u2014");
    // A FLOAT64 needs four registers, so it does not fit a selection of two.
    if (heldByteCount(coding) > held.size())
        return cell;
    const Result<SignalValue> value = decodeSignal(held, coding, messages);
    if (!value)
        return cell;
    cell.state = FinderCell::State::Value;
    cell.text = type.type == DataType::String ? shownText(std::get<QString>(*value)) : signalValueText(*value, type);
    return cell;
}

// The most significant byte of the number is the first part of the address.
Ipv4Address addressOf(std::uint32_t ip)
{
    return Ipv4Address::of({int(ip >> 24), int((ip >> 16) & 0xFF), int((ip >> 8) & 0xFF), int(ip & 0xFF)});
}

} // namespace

Result<FinderSelection> finderSelectionOf(std::vector<int> bytes, const MessageTable& messages)
{
    // Must come first, since front and back below need at least one element.
    if (bytes.empty())
        return fail(messages.msg(Msg::FinderPrompt));
    std::sort(bytes.begin(), bytes.end());
    // The comparison below needs distinct values: 4, 4, 6 has three entries and spans three bytes,
    // so without this step the gap at 5 would go unnoticed.
    bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
    if (bytes.back() - bytes.front() + 1 != int(bytes.size()))
        return fail(messages.msg(Msg::FinderNotInRow));
    return FinderSelection{bytes.front(), int(bytes.size())};
}

Result<FinderCarrier> finderCarrierOf(const SimSetup& setup, FinderSelection selection, const SimulatorTexts& texts,
                                      const MessageTable& messages)
{
    const int first = selection.first;
    const int last = first + selection.count - 1;
    std::vector<int> users;
    // Goes through every byte, so a gap between requests is refused even when both ends are
    // covered. Each request is listed once, in the order it is first met.
    for (int byte = first; byte <= last; ++byte) {
        const std::vector<int> here = usersOf(setup, byte);
        if (here.empty())
            return fail(messages.msg(Msg::FinderNoRequest).arg(byte));
        for (const int n : here)
            if (std::find(users.begin(), users.end(), n) == users.end())
                users.push_back(n);
    }
    if (users.size() > 1) {
        QStringList names;
        for (const int n : users)
            names << texts.requestName(n);
        return fail(messages.msg(Msg::FinderSeveral).arg(first).arg(last).arg(names.join(QStringLiteral("; "))));
    }
    // There is exactly one user here: the selection has at least one byte, each byte had a user,
    // and more than one was refused above.
    const int n = users.front();
    const SimRequest& r = setup.requests[std::size_t(n)];
    if (!readsRegisters(r) || r.bitFunction())
        return fail(messages.msg(Msg::FinderBits).arg(first).arg(texts.requestName(n)));
    if (selection.count % 2 != 0)
        return fail(selection.count == 1 ? messages.msg(Msg::FinderOneByte).arg(first)
                                         : messages.msg(Msg::FinderOddCount).arg(first).arg(last).arg(selection.count));
    const int offset = first - r.position;
    // A selection has to start on a register's first byte. For a request at position 20, byte 23
    // has offset 3 and is refused, and the message names byte 22 as the place to start.
    if (offset % 2 != 0)
        return fail(messages.msg(Msg::FinderMidRegister).arg(first).arg(texts.requestName(n)).arg(first - 1));
    // Two bytes make a register: four bytes from 24 in a request at position 20 start two
    // registers past the request's address and take two registers.
    return FinderCarrier{n, r.address + offset / 2, selection.count / 2, selection};
}

FinderTable finderTable(const SimSetup& setup, const FinderCarrier& carrier, const QByteArray& input,
                        const MessageTable& messages)
{
    const SimRequest& r = setup.requests[std::size_t(carrier.request)];
    FinderTable table;
    // Swap is dealt with here once, and the cells are decoded from the held bytes only. If the
    // input is shorter than the selection, mid returns fewer bytes and the larger types no longer
    // fit.
    table.held = heldBytesOf(input.mid(carrier.selection.first, carrier.selection.count), r.swap);
    for (std::size_t row = 0; row < table.cells.size(); ++row) {
        // A row past the end of kFinderTypes is a text as long as the selection: 6 registers give
        // STRING(6), 200 give STRING(123).
        const SignalType type = row < kFinderTypes.size()
                                    ? SignalType{kFinderTypes[row]}
                                    : SignalType{DataType::String, std::min(carrier.registers, kLongestText)};
        for (std::size_t column = 0; column < kFinderOrders.size(); ++column)
            table.cells[row][column] = cellOf(table.held, tableOf(r), type, kFinderOrders[column], messages);
    }
    return table;
}

// Address 12 gives "Pump_12" for the mnemonic "Pump", and "HR12" or "IR12" without one. The name
// is only a proposal and may already be in use; addSignal tests that.
QString proposedSignalName(const SimSetup& setup, const FinderCarrier& carrier)
{
    const SimRequest& r = setup.requests[std::size_t(carrier.request)];
    const QString mnemonic = r.mnemonic.trimmed();
    if (mnemonic.isEmpty())
        return QStringLiteral("%1%2")
            .arg(QLatin1String(tableOf(r) == ModbusTable::InputRegister ? "IR" : "HR"))
            .arg(carrier.address);
    return QStringLiteral("%1_%2").arg(mnemonic).arg(carrier.address);
}

Result<Signal> finderSignal(const SimSetup& setup, const FinderCarrier& carrier, const FinderCell& cell,
                            const QString& name, const MessageTable& messages)
{
    const SimRequest& r = setup.requests[std::size_t(carrier.request)];
    Signal proposed;
    proposed.name = name;
    proposed.list = SdoList::Read;
    proposed.slave = addressOf(r.slaveIp);
    proposed.port = r.port;
    proposed.unit = r.unitId;
    proposed.table = tableOf(r);
    proposed.address = carrier.address;
    proposed.type = cell.type;
    proposed.order = cell.order;
    // The signal is turned into texts and read back by signalOf, so it passes the field checks
    // that apply to texts, and the name given is checked with them. What is returned is the signal
    // read back, not the one put together above.
    SignalTexts texts;
    const std::array<QString, kSignalFieldCount> given = signalTexts(proposed);
    std::copy(given.begin(), given.end(), texts.begin());
    Expected<Signal, std::vector<SignalFault>> read = signalOf(texts, messages);
    if (!read) {
        QStringList faults;
        for (const SignalFault& f : read.error())
            faults << QStringLiteral("%1: %2").arg(QLatin1String(signalFieldName(f.field)), f.text);
        return fail(messages.msg(Msg::FinderNotAdded).arg(name, faults.join(QStringLiteral("; "))));
    }
    return *read;
}

// Saving is the last step, so every refusal before it leaves the signal file as it was.
Result<> addSignal(const ActiveConfiguration& configuration, const Signal& signal, const MessageTable& messages)
{
    const auto refused = [&](const QString& reason) {
        return fail(messages.msg(Msg::FinderNotAdded).arg(signal.name, reason));
    };
    const QString path = configuration.signalsPath();
    Expected<SignalList, Error> signalList = loadSignals(path, messages);
    if (!signalList)
        return refused(signalList.error().text);
    signalList->push_back(signal);
    // The new signal was appended last, so only the last entry tells whether an earlier one has
    // its name.
    if (earlierSameName(*signalList).back())
        return refused(messages.msg(Msg::FinderNameTaken).arg(QDir::toNativeSeparators(path)));
    const ConfigurationRead read = readConfiguration(configuration, messages);
    if (!read.requestsPass) {
        // Faults of the signal file are skipped, because the message is about the request lists;
        // if no other fault is found its text is empty.
        const auto fault = std::find_if(read.faults.begin(), read.faults.end(), [](const ConfigurationFault& f) {
            return f.file != ConfigurationFault::File::Signals;
        });
        return refused(messages.msg(Msg::FinderListsFail).arg(fault == read.faults.end() ? QString() : fault->text));
    }
    // Only the new signal is checked, so one already in the file that is torn or not carried does
    // not block the addition.
    const SignalCheck check = checkSignals({signal}, *read.requestsPass, messages);
    if (!check.refusals.isEmpty())
        return refused(check.refusals.front());
    // A signal that is not carried is only a warning elsewhere but is refused here: it was read
    // from a request's data, so the stored lists must hold a request that carries it.
    if (!check.warnings.isEmpty())
        return refused(check.warnings.front());
    if (const Result<> saved = saveSignals(path, *signalList); !saved)
        return refused(saved.error());
    return {};
}

} // namespace marvex
