// The lines of the simulator's error log as the user reads them, composed from the errors and
// log entries the engine keeps by kind.
#include "TestSupport.h"
#include "core/access/SdoFile.h"
#include "core/lang/MessageTable.h"
#include "core/simulate/SimulatorTexts.h"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

// Each case pairs a log entry with the exact line a user reads. An entry holds only a request
// index, a kind and a few numbers; the list, the row and the wording are added when the text is
// composed. A change of wording in the English table therefore shows up here.
TEST(SimulatorTexts, EachKindOfLogLineInEnglish)
{
    SimSetup setup;
    // The position in this list is the index that log entries carry: 0 reads as "read list, row 1"
    // and 1 as "write list, row 2". The two differ in both list and row, so an index mixed up
    // would show in the text.
    setup.requests = {SimRequest{.list = SdoList::Read, .row = 1}, SimRequest{.list = SdoList::Write, .row = 2}};
    const SimulatorTexts texts(english(), setup);
    using Kind = SimError::Kind;
    const QString slave = QStringLiteral("127.0.0.1:1502");
    // Binds an error to request 0, which is why these expected lines start with "read list, row 1:
    // ". The stalled connection further down is built with index -1 instead, and its line has no
    // such start.
    const auto error = [](const SimError& e) { return SimLogEntry::errorOf(0, e); };
    // The times sit around the changes of unit: 999 stays in milliseconds, 59'999 is cut to 59 s
    // and not rounded up to a minute, 65'000 gives 1 min 5 s, and 3'720'000 is 62 minutes, so 1 h
    // 2 min with no seconds.
    const auto again = [](qint64 ms) { return SimLogEntry::answeredAgain(0, ms); };
    // The numbers in braces fill the sentence, and their meaning depends on the kind. {126, 0, 3,
    // 125} becomes 126 points, address 0, function code 3 and a limit of 125. An exception code is
    // written as two hexadecimal digits, so 2 reads "02". Where an error comes with a number and a
    // system message, as {1, "Broken pipe"}, only the message reaches the line.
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
        // A slave out names the requests it stopped on demand (logDetails), one or many.
        {SimLogEntry::slaveOut(slave, SimError::ofSlave(Kind::ConnectionFailed, slave, {0, "Connection refused"}),
                               {0, 1}),
         "slave 127.0.0.1:1502 out, 2 requests stopped: no connection to 127.0.0.1:1502: Connection refused"},
        {SimLogEntry::slaveOut(slave, SimError::of(Kind::NoAnswer, {300}), {1}),
         "slave 127.0.0.1:1502 out, 1 request stopped: no answer within 300 ms"},
        {SimLogEntry::slaveBack(slave, 12'000), "slave 127.0.0.1:1502 answers again after 12 s"},
    };
    // EXPECT and not ASSERT, so one wrong text does not hide the cases after it; the two strings
    // in the failure are enough to find the case.
    for (const auto& c : cases)
        EXPECT_EQ(texts.logText(c.entry), QLatin1String(c.text));
}

// What a slave's outage line gives on demand: each request it stopped with its Mnemonic, in the
// language of the table; nothing for any other line.
TEST(SimulatorTexts, TheRequestsOfASlaveOutWithTheirMnemonics)
{
    SimSetup setup;
    // Only the first request has a Mnemonic: the second shows that the brackets are left out
    // altogether when there is none.
    setup.requests = {SimRequest{.list = SdoList::Read, .row = 1, .mnemonic = QStringLiteral("boiler")},
                      SimRequest{.list = SdoList::Write, .row = 2}};
    // The cause belongs to the outage line itself; it is passed in here because the entry needs
    // one, and it does not come back in the details.
    const SimError why = SimError::of(SimError::Kind::NoAnswer, {300});
    const SimulatorTexts texts(english(), setup);
    // One heading, then one line for each index in {0, 1}, in that order.
    EXPECT_EQ(texts.logDetails(SimLogEntry::slaveOut(QStringLiteral("127.0.0.1:502"), why, {0, 1})),
              (QStringList{"The requests it stopped:", "read list, row 1 (boiler)", "write list, row 2"}));
    // The same error, logged for a single request, gives no details: it is the kind of entry that
    // decides, not the error in it.
    EXPECT_TRUE(texts.logDetails(SimLogEntry::errorOf(0, why)).isEmpty());
    MessageTable messages;
    messages.Load_Default_Messages();
    // ASSERT, because without the Italian file the comparison below would only report a text in
    // the wrong language and hide the real cause.
    ASSERT_TRUE(messages.Load_Language_File(fixturePath(QStringLiteral("../languages/Italian.lng"))));
    const SimulatorTexts italian(messages, setup);
    // Heading, list and row are translated, while the Mnemonic is the user's own text and stays as
    // entered.
    EXPECT_EQ(italian.logDetails(SimLogEntry::slaveOut(QStringLiteral("127.0.0.1:502"), why, {0})),
              (QStringList{"Le richieste ferme:", "elenco di lettura, riga 1 (boiler)"}));
}

// The first pair counts the write requests and the slaves they go to, the second pair those whose
// values were read back. readBackOf(3, 2, 2, 1) is three requests to two slaves, of which two were
// read, from one slave. The last member stays empty.
WriteReadBack readBackOf(int requests, int slaves, int read, int readSlaves)
{
    return WriteReadBack{requests, slaves, read, readSlaves, {}};
}

// Each text that counts has its words for one and for many; the slaves are those the requests
// go to, and the summary of the read-back counts only what was read.
TEST(SimulatorTexts, CountsAreWordedForOneAndForMany)
{
    SimSetup setup;
    // A single read request is enough, although the texts below speak of up to 512 write requests:
    // those counts come from the WriteReadBack and not from the setup.
    setup.requests = {SimRequest{.list = SdoList::Read, .row = 1}};
    const SimulatorTexts texts(english(), setup);
    // %1 and %4 are the plural endings of "request" and "slave" and follow separate counts: two
    // requests to one slave need "s" in the first place and nothing in the last.
    const QString ask = QStringLiteral("Send the write request%1 now? %2 to %3; the output area holds the values read "
                                       "from the slave%4.");
    EXPECT_EQ(texts.confirmationText(readBackOf(1, 1, 0, 0)), ask.arg("", "1 write request", "1 slave", ""));
    EXPECT_EQ(texts.confirmationText(readBackOf(2, 1, 2, 1)), ask.arg("s", "2 write requests", "1 slave", ""));
    // One request read from one slave, yet the question speaks of 3 and 2: it asks about what will
    // be sent, so the second pair must not leak into it.
    EXPECT_EQ(texts.confirmationText(readBackOf(3, 2, 1, 1)), ask.arg("s", "3 write requests", "2 slaves", "s"));
    const QString read =
        QStringLiteral("Before the first write, the values of %1 were read from %2 into the output area.");
    // The reverse of the question above: of 2 requests to 2 slaves only 1 was read, and the
    // summary gives 1 and 1.
    EXPECT_EQ(texts.readBackText(readBackOf(2, 2, 1, 1)), read.arg("1 write request", "1 slave"));
    EXPECT_EQ(texts.readBackText(readBackOf(3, 2, 2, 1)), read.arg("2 write requests", "1 slave"));
    EXPECT_EQ(texts.readBackText(readBackOf(512, 64, 64, 64)), read.arg("64 write requests", "64 slaves"));
    // Nothing read has a sentence of its own, instead of "0 write requests" from "0 slaves".
    EXPECT_EQ(texts.readBackText(readBackOf(512, 64, 0, 0)),
              QStringLiteral("Before the first write, no write target could be read from its slave."));

    // With a count of one the words "in a row" go as well, not just the plural ending; the first
    // test has the form for 3 errors.
    EXPECT_EQ(texts.logText(SimLogEntry::markedFailed(0, 1, 500)),
              QStringLiteral("read list, row 1: 1 error; the request is marked failed and rests for 500 ms"));
    using Fault = ModbusFault::Kind;
    // Each row stands on one side of a singular or plural choice, and zero takes the plural. Where
    // a text counts two things they are worded independently: {1, 2} is "1 value for 2 points" and
    // {2, 1} is "2 values for 1 point". In a Size fault the middle number is the function code, so
    // {4, 6, 5} is 4 bytes, function code 6, 5 expected.
    const struct {
        ModbusFault fault;
        const char* text;
    } faults[] = {
        {{Fault::ValueCount, {1, 2}}, "1 value for 2 points"},
        {{Fault::ValueCount, {2, 1}}, "2 values for 1 point"},
        {{Fault::ValueCount, {0, 3}}, "0 values for 3 points"},
        {{Fault::ByteCount, {3, 1, 2}}, "byte count 3 where 1 point takes 2"},
        {{Fault::ByteCount, {3, 2, 4}}, "byte count 3 where 2 points take 4"},
        {{Fault::Data, {2, 1}}, "byte count 2 with 1 byte of data"},
        {{Fault::Data, {1, 0}}, "byte count 1 with 0 bytes of data"},
        {{Fault::Size, {1, 3, 2}}, "1 byte where an answer of function code 3 has 2"},
        {{Fault::Size, {4, 6, 5}}, "4 bytes where an answer of function code 6 has 5"},
        {{Fault::Padding, {1}}, "bits are set past the 1 point asked"},
        {{Fault::Padding, {5}}, "bits are set past the 5 points asked"},
    };
    // faultText gives the bare fault; the request and the words "malformed answer" that surround
    // it in a log line are added by logText.
    for (const auto& f : faults)
        EXPECT_EQ(texts.faultText(f.fault), QLatin1String(f.text));
    // A limit of 1 changes the sentence and not only the noun: "1 point with that code" in place
    // of a range such as "1 to 125 points". errorText leaves out the request that logText puts in
    // front.
    EXPECT_EQ(texts.errorText(SimError::of(SimError::Kind::OutsideProtocol, {2, 7, 6, 1})),
              QStringLiteral("2 points from address 7 cannot be sent with function code 6: Modbus carries 1 point with "
                             "that code, up to address 65535"));
}

} // namespace
} // namespace marvex::test
