// The lines of the simulator's error log as the user reads them, composed from the errors and
// log entries the engine keeps by kind.
#include "TestSupport.h"
#include "core/access/SdoFile.h"
#include "core/simulate/SimulatorTexts.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

TEST(SimulatorTexts, EachKindOfLogLineInEnglish)
{
    SimSetup setup;
    setup.requests = {SimRequest{.list = SdoList::Read, .row = 1}, SimRequest{.list = SdoList::Write, .row = 2}};
    const SimulatorTexts texts(english(), setup);
    using Kind = SimError::Kind;
    const QString slave = QStringLiteral("127.0.0.1:1502");
    const auto error = [](const SimError& e) { return SimLogEntry::errorOf(0, e); };
    const auto again = [](qint64 ms) { return SimLogEntry::answeredAgain(0, ms); };
    const struct {
        SimLogEntry entry;
        const char* text;
    } cases[] = {
        {error(SimError::of(Kind::Exception, {2})), "read list, row 1: exception 02 Illegal Data Address"},
        {error(SimError::of(Kind::Exception, {0x7F})), "read list, row 1: exception 7F Unknown Exception"},
        {error(SimError::of(Kind::NoAnswer, {200})), "read list, row 1: no answer within 200 ms"},
        {error(SimError::malformed(ModbusFault{ModbusFault::Kind::Unit, {2, 1}})),
         "read list, row 1: malformed answer: unit 2 instead of 1"},
        {error(SimError::ofSlave(Kind::SendFailed, {}, {1, "Broken pipe"})),
         "read list, row 1: the answer cannot be used: Broken pipe"},
        {error(SimError::ofSlave(Kind::ConnectionFailed, slave, {0, "Connection refused"})),
         "read list, row 1: no connection to 127.0.0.1:1502: Connection refused"},
        {error(SimError::ofSlave(Kind::ConnectionTimedOut, slave, {}, {1000})),
         "read list, row 1: no connection to 127.0.0.1:1502: no answer within 1000 ms"},
        {error(SimError::ofSlave(Kind::ConnectionClosed, slave, {1, "The remote host closed the connection"})),
         "read list, row 1: the connection to 127.0.0.1:1502 was closed: The remote host closed the connection"},
        {error(SimError::of(Kind::FunctionNotRun, {7})), "read list, row 1: function code 7 cannot be sent"},
        {error(SimError::of(Kind::OutsideProtocol, {126, 0, 3, 125})),
         "read list, row 1: 126 points from address 0 cannot be sent with function code 3: Modbus carries 1 to 125 "
         "points, up to address 65535"},
        // A connection that stalled with no request on its way: a line of its own.
        {SimLogEntry::errorOf(-1, SimError::ofSlave(Kind::ConnectionStalled, slave)),
         "the connection to 127.0.0.1:1502 was closed: an answer stopped in the middle of its frame"},
        {error(SimError::ofSlave(Kind::ConnectionReset, slave, {}, {300})),
         "read list, row 1: the connection to 127.0.0.1:1502 was closed: reset after a request had no answer within "
         "300 ms"},
        {SimLogEntry::markedFailed(1, 3, 1500),
         "write list, row 2: 3 errors in a row; the request is marked failed and rests for 1500 ms"},
        {again(999), "read list, row 1: answered again after 999 ms"},
        {again(59'999), "read list, row 1: answered again after 59 s"},
        {again(65'000), "read list, row 1: answered again after 1 min 5 s"},
        {again(3'720'000), "read list, row 1: answered again after 1 h 2 min"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts.logText(c.entry), QLatin1String(c.text));
}

} // namespace
} // namespace marvex::test
