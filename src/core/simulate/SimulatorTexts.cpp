/*
 * Turns the values a run leaves (states, faults, errors, log entries, read-back counts) into text.
 * Tables tie exception codes, states and fault kinds to message entries; requestName,
 * exceptionText and faultText look up an entry and fill in its values, and errorText, logText and
 * reportLine build longer texts out of such pieces. The object holds only references to the
 * message table and the setup, so it keeps nothing of a run between calls. A request is given by
 * its index in the setup's requests.
 */
#include "core/simulate/SimulatorTexts.h"

#include "core/access/ModbusFunctions.h"
#include "core/access/SdoFile.h"
#include "core/lang/MessageTable.h"

#include <QTime>
#include <array>

namespace marvex {

namespace {

struct ExceptionName {
    int code;
    Msg name;
};

// Codes without an entry, such as 0x07, are worded by exceptionText as SimExceptionUnknown, still
// with their number.
constexpr ExceptionName kExceptionNames[] = {
    {0x01, Msg::SimExceptionIllegalFunction},     {0x02, Msg::SimExceptionIllegalDataAddress},
    {0x03, Msg::SimExceptionIllegalDataValue},    {0x04, Msg::SimExceptionServerDeviceFailure},
    {0x05, Msg::SimExceptionAcknowledge},         {0x06, Msg::SimExceptionServerDeviceBusy},
    {0x08, Msg::SimExceptionMemoryParityError},   {0x0A, Msg::SimExceptionGatewayPathUnavailable},
    {0x0B, Msg::SimExceptionGatewayTargetFailed},
};

struct StateInfo {
    SimState state;
    const char* word;
    Msg text;
};

// The order here is also the order of stateTexts(). A state needs its entry here for both its
// fixed word and its translated text.
constexpr StateInfo kStates[] = {
    {SimState::Stopped, "stopped", Msg::SimStateStopped},      {SimState::Waiting, "waiting", Msg::SimStateWaiting},
    {SimState::Answered, "answered", Msg::SimStateAnswered},   {SimState::Error, "error", Msg::SimStateError},
    {SimState::Failed, "failed", Msg::SimStateFailed},         {SimState::NotSent, "not-sent", Msg::SimStateNotSent},
    {SimState::NotRun, "not-run", Msg::SimStateNotRun},        {SimState::Held, "held", Msg::SimStateHeld},
    {SimState::UpToDate, "up-to-date", Msg::SimStateUpToDate},
};

const StateInfo& stateInfo(SimState state)
{
    for (const StateInfo& s : kStates) {
        if (s.state == state)
            return s;
    }
    // A state without an entry reads as the first one, stopped; the function returns a reference
    // and so has to name some entry.
    return kStates[0];
}

// The entry of a text that counts: the one for a count of one, else the one for many.
Msg forCount(qint64 count, Msg one, Msg many)
{
    return count == 1 ? one : many;
}

// The entry of a text for one of the things a value counts (a point, a byte, a value).
struct Singular {
    // An index into ModbusFault::values, not the count itself. The default -1 marks the unused
    // places of FaultText::singular, which faultText passes over.
    int value = -1; // the value that counts; -1 for none
    Msg text{};
};

// The entry of each fault, how many of its values it names, in their order, and the entries
// for a count of one (at most one of them applies to a fault).
struct FaultText {
    ModbusFault::Kind kind;
    Msg text;
    int values;
    std::array<Singular, 2> singular{};
};

// The number after the text is how many leading values fill its markers; the inner pairs name the
// value that may be one. For ByteCount three values are filled in, and the OnePoint entry is taken
// when values[1] is 1. ValueCount has two such pairs, tried in the order written.
constexpr FaultText kFaultTexts[] = {
    {ModbusFault::Kind::ProtocolId, Msg::SimFaultProtocolId, 1},
    {ModbusFault::Kind::Length, Msg::SimFaultLength, 1},
    {ModbusFault::Kind::Transaction, Msg::SimFaultTransaction, 1},
    {ModbusFault::Kind::Unit, Msg::SimFaultUnit, 2},
    {ModbusFault::Kind::Function, Msg::SimFaultFunction, 2},
    {ModbusFault::Kind::ByteCount, Msg::SimFaultByteCount, 3, {{{1, Msg::SimFaultByteCountOnePoint}}}},
    {ModbusFault::Kind::Data, Msg::SimFaultData, 2, {{{1, Msg::SimFaultDataOneByte}}}},
    {ModbusFault::Kind::Size, Msg::SimFaultSize, 3, {{{0, Msg::SimFaultSizeOneByte}}}},
    {ModbusFault::Kind::Confirmation, Msg::SimFaultConfirmation, 4},
    {ModbusFault::Kind::Padding, Msg::SimFaultPadding, 1, {{{0, Msg::SimFaultPaddingOnePoint}}}},
    {ModbusFault::Kind::ValueCount,
     Msg::SimTooFewValues,
     2,
     {{{0, Msg::SimTooFewValuesOneValue}, {1, Msg::SimTooFewValuesOnePoint}}}},
};

} // namespace

const char* simStateWord(SimState state)
{
    return stateInfo(state).word;
}

// Both arguments are kept by reference, so the message table and the setup must outlive this
// object.
SimulatorTexts::SimulatorTexts(const MessageTable& messages, const SimSetup& setup)
    : messages_(messages)
    , setup_(setup)
{
}

QString SimulatorTexts::requestName(int request) const
{
    // The index is not checked here, so callers must pass one from 0 to the number of requests
    // less one.
    const SimRequest& r = setup_.requests[std::size_t(request)];
    return messages_.msg(Msg::SimRequestName)
        .arg(messages_.msg(r.list == SdoList::Read ? Msg::ImageReadList : Msg::ImageWriteList))
        .arg(r.row);
}

QString SimulatorTexts::stateText(const SimStatus& status) const
{
    const QString text = messages_.msg(stateInfo(status.state).text);
    // The count is added from the second time on: timesFailed 1 gives the plain state text, 3
    // gives the text with its count. States other than Failed ignore the count.
    return status.state == SimState::Failed && status.timesFailed > 1
               ? messages_.msg(Msg::SimTimesFailed).arg(text).arg(status.timesFailed)
               : text;
}

QStringList SimulatorTexts::stateTexts() const
{
    QStringList texts;
    for (const StateInfo& s : kStates) {
        SimStatus status;
        status.state = s.state;
        // Only the Failed entry uses this. Three digits make its text about as wide as a long run
        // can make it, while the other states come out as usual.
        status.timesFailed = 999;
        texts << stateText(status);
    }
    return texts;
}

QString SimulatorTexts::exceptionText(int code) const
{
    // Stands unless the loop finds the code.
    Msg name = Msg::SimExceptionUnknown;
    for (const ExceptionName& e : kExceptionNames) {
        if (e.code == code)
            name = e.name;
    }
    // The code is written as two upper-case hexadecimal digits: 2 becomes "02" and 11 becomes
    // "0B". Only the digits go through toUpper, not the name.
    return messages_.msg(Msg::SimException)
        .arg(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(), messages_.msg(name));
}

QString SimulatorTexts::functionText(int function) const
{
    const ModbusFunction* f = modbusFunction(function);
    // modbusFunction gives null for a function it does not know; the bare number is shown then.
    return f ? messages_.msg(f->name) : QString::number(function);
}

// Finds the entry of the fault's kind, swaps it for a singular one where a count is 1, then fills
// in the values. A kind without an entry gives an empty text.
QString SimulatorTexts::faultText(const ModbusFault& fault) const
{
    for (const FaultText& f : kFaultTexts) {
        if (f.kind != fault.kind)
            continue;
        Msg entry = f.text;
        for (const Singular& one : f.singular) {
            // The check for -1 must come first, because the value is used as an index. For a Data
            // fault with values[1] equal to 1 this picks the OneByte entry; with 2 the general
            // entry stays.
            if (one.value >= 0 && fault.values[std::size_t(one.value)] == 1) {
                entry = one.text;
                break;
            }
        }
        QString text = messages_.msg(entry);
        // Each arg replaces the lowest marker left, so values[0] goes to %1, values[1] to %2 and
        // so on. A singular entry is given the same values as the general one.
        for (int k = 0; k < f.values; ++k)
            text = text.arg(fault.values[std::size_t(k)]);
        return text;
    }
    return {};
}

QString SimulatorTexts::errorText(const SimError& error) const
{
    using Kind = SimError::Kind;
    // What a position in values means depends on the kind: value(0) is the exception code for
    // Exception but the time waited for NoAnswer.
    const auto value = [&](std::size_t k) { return error.values[k]; };
    switch (error.kind) {
    case Kind::None: return {};
    case Kind::Exception: return exceptionText(value(0));
    case Kind::NoAnswer: return messages_.msg(Msg::SimNoAnswer).arg(value(0));
    case Kind::Malformed: return messages_.msg(Msg::SimMalformedAnswer).arg(faultText(error.fault));
    case Kind::SendFailed: return messages_.msg(Msg::SimAnswerRefused).arg(error.socket.text);
    case Kind::ConnectionFailed: return messages_.msg(Msg::SimConnectionFailed).arg(error.slave, error.socket.text);
    case Kind::ConnectionTimedOut:
        // A timed-out connection has no socket text to show, so the no-answer text takes its place
        // as the reason within the connection message.
        return messages_.msg(Msg::SimConnectionFailed).arg(error.slave, messages_.msg(Msg::SimNoAnswer).arg(value(0)));
    case Kind::ConnectionClosed: return messages_.msg(Msg::SimConnectionClosed).arg(error.slave, error.socket.text);
    case Kind::ConnectionStalled:
        return messages_.msg(Msg::SimConnectionClosed).arg(error.slave, messages_.msg(Msg::SimStalled));
    case Kind::ConnectionReset:
        return messages_.msg(Msg::SimConnectionClosed)
            .arg(error.slave, messages_.msg(Msg::SimResetAfterTimeout).arg(value(0)));
    case Kind::FunctionNotRun: return messages_.msg(Msg::SimFunctionNotRun).arg(value(0));
    case Kind::OutsideProtocol:
        // The fourth value is the number of points; it picks the entry and is also filled in as
        // the last argument.
        return messages_.msg(forCount(value(3), Msg::SimOutsideProtocolOnePoint, Msg::SimOutsideProtocol))
            .arg(value(0))
            .arg(value(1))
            .arg(value(2))
            .arg(value(3));
    }
    return {};
}

QString SimulatorTexts::problemText(const SimStatus& status) const
{
    // A lastException of 0 means there was none. Any other code takes precedence over lastError,
    // whatever that error is.
    return status.lastException ? exceptionText(status.lastException) : errorText(status.lastError);
}

QString SimulatorTexts::logText(const SimLogEntry& entry) const
{
    switch (entry.kind) {
    case SimLogEntry::Kind::Error:
        // A negative request marks an error that belongs to no single request. It must be caught
        // before requestName, which would use it as an index.
        return entry.request < 0 ? errorText(entry.error)
                                 : QStringLiteral("%1: %2").arg(requestName(entry.request), errorText(entry.error));
    case SimLogEntry::Kind::MarkedFailed:
        return messages_.msg(forCount(entry.errorsInRow, Msg::SimPausedOne, Msg::SimPaused))
            .arg(requestName(entry.request))
            .arg(entry.errorsInRow)
            .arg(entry.ms);
    case SimLogEntry::Kind::AnsweredAgain:
        return messages_.msg(Msg::SimAnsweredAgain).arg(requestName(entry.request), durationText(entry.ms));
    case SimLogEntry::Kind::SlaveOut:
        // The number of requests stopped picks the entry: one request takes SimSlaveOutOne, any
        // other count SimSlaveOut. Both are given slave, count and reason in that order.
        return messages_.msg(forCount(qint64(entry.requests.size()), Msg::SimSlaveOutOne, Msg::SimSlaveOut))
            .arg(entry.slave)
            .arg(entry.requests.size())
            .arg(errorText(entry.error));
    case SimLogEntry::Kind::SlaveBack: return messages_.msg(Msg::SimSlaveBack).arg(entry.slave, durationText(entry.ms));
    }
    return {};
}

QString SimulatorTexts::logLine(const SimLogEntry& entry, const QTime& at) const
{
    return QStringLiteral("%1  %2").arg(at.toString(QStringLiteral("HH:mm:ss.zzz")), logText(entry));
}

QStringList SimulatorTexts::logDetails(const SimLogEntry& entry) const
{
    QStringList lines;
    for (int request : entry.requests) {
        const QString& mnemonic = setup_.requests[std::size_t(request)].mnemonic;
        lines << (mnemonic.isEmpty() ? requestName(request)
                                     : QStringLiteral("%1 (%2)").arg(requestName(request), mnemonic));
    }
    // The heading goes in only above at least one request, so an entry that names none gives an
    // empty list and not a lone heading.
    if (!lines.isEmpty())
        lines.prepend(messages_.msg(Msg::SimSlaveStopped));
    return lines;
}

QString SimulatorTexts::confirmationText(const WriteReadBack& readBack) const
{
    // Two requests to one slave take SimConfirmWritesOneSlave, one request to one slave
    // SimConfirmWriteOne, and the rest SimConfirmWrites. One request to several slaves needs no
    // entry, since a request names a single slave.
    const Msg entry = readBack.slaves != 1     ? Msg::SimConfirmWrites
                      : readBack.requests == 1 ? Msg::SimConfirmWriteOne
                                               : Msg::SimConfirmWritesOneSlave;
    return messages_.msg(entry).arg(readBack.requests).arg(readBack.slaves);
}

QString SimulatorTexts::readBackText(const WriteReadBack& readBack) const
{
    // With nothing read there are no counts worth naming, so this case has its own text; below, at
    // least one target was read.
    if (readBack.read == 0)
        return messages_.msg(Msg::SimReadBackNone);
    const Msg entry = readBack.readSlaves != 1 ? Msg::SimReadBackDone
                      : readBack.read == 1     ? Msg::SimReadBackDoneOne
                                               : Msg::SimReadBackDoneOneSlave;
    return messages_.msg(entry).arg(readBack.read).arg(readBack.readSlaves);
}

QStringList SimulatorTexts::unreadableTexts(const WriteReadBack& readBack) const
{
    QStringList texts;
    for (const UnreadableTarget& target : readBack.unreadable)
        texts << messages_.msg(target.edited ? Msg::SimUnreadableTargetEdited : Msg::SimUnreadableTarget)
                     .arg(requestName(target.request), errorText(target.error));
    return texts;
}

// Picks the two largest fitting units and drops the rest without rounding up: 1999 ms is 1 s,
// 65000 ms is 1 min 5 s, and 3725000 ms is 1 h 2 min, its last 5 s left out.
QString SimulatorTexts::durationText(qint64 ms) const
{
    if (ms < 1000)
        return messages_.msg(Msg::SimDurationMs).arg(ms);
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return messages_.msg(Msg::SimDurationS).arg(seconds);
    if (seconds < 3600)
        return messages_.msg(Msg::SimDurationMinS).arg(seconds / 60).arg(seconds % 60);
    return messages_.msg(Msg::SimDurationHMin).arg(seconds / 3600).arg(seconds / 60 % 60);
}

QString SimulatorTexts::reportLine(int request, const SimStatus& status, const QString& target) const
{
    const SimRequest& r = setup_.requests[std::size_t(request)];
    // The four-string arg fills %1 to %4 in one pass; each later arg then takes the lowest marker
    // left: the address %5, the word for points %6, their number %7, the state %8. Reordering the
    // calls would move values into the wrong places.
    QString line = QStringLiteral("%1: %2 %3, %4 %5, %6 %7: %8")
                       .arg(requestName(request), target, functionText(r.function), messages_.msg(Msg::SimColAddress))
                       .arg(r.address)
                       .arg(messages_.msg(Msg::SimColPoints))
                       .arg(r.points)
                       .arg(stateText(status));
    line += QStringLiteral(", %1 %2, %3 %4")
                .arg(messages_.msg(Msg::SimColAnswers))
                .arg(status.answers)
                .arg(messages_.msg(Msg::SimColErrors))
                .arg(status.errors);
    if (const QString problem = problemText(status); !problem.isEmpty())
        line += QStringLiteral(", %1").arg(problem);
    // For a write that is not sent, data holds the bytes it would send, shown as hexadecimal pairs
    // parted by spaces, such as "00 1f".
    if (status.state == SimState::NotSent)
        line += QStringLiteral(", %1").arg(
            messages_.msg(Msg::SimWouldSend).arg(QString::fromLatin1(status.data.toHex(' '))));
    return line;
}

QString SimulatorTexts::unansweredText(int request, const SimStatus& status) const
{
    // One answer at any time in the run is enough: a read request that was answered once and
    // failed later gives no text here.
    if (setup_.requests[std::size_t(request)].list != SdoList::Read || status.answers > 0)
        return {};
    // Without an error so far the request may simply not have had its turn, so the text says only
    // that there is no answer yet.
    return messages_.msg(Msg::SimNotAnswered)
        .arg(requestName(request), status.lastError ? errorText(status.lastError) : messages_.msg(Msg::SimNoAnswerYet));
}

QString SimulatorTexts::verdictText(const QStringList& unanswered) const
{
    return unanswered.isEmpty() ? messages_.msg(Msg::SimEveryReadAnswered) : unanswered.join(QLatin1Char('\n'));
}

} // namespace marvex
