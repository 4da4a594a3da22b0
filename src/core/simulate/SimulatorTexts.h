#pragma once
// The simulator's texts: what the window and marvex-cli show of a run, composed from the
// message table out of the values the engine keeps (SimStatus.h). The engine itself words
// nothing.
#include "core/simulate/SimStatus.h"
#include "core/simulate/SimulationSetup.h"

#include <QString>
#include <QStringList>

class QTime;

namespace marvex {

class MessageTable;

// The state in fixed words for machine-read reports ("answered", "not-sent"), whatever the language.
const char* simStateWord(SimState state);

class SimulatorTexts {
public:
    SimulatorTexts(const MessageTable& messages, const SimSetup& setup);

    QString requestName(int request) const;           // "read list, row 3"
    QString stateText(const SimStatus& status) const; // "failed (3 times)" once marked failed again
    // The text of every state, a failed one as marked failed many times: what a column of
    // states must have room for.
    QStringList stateTexts() const;
    QString exceptionText(int code) const;             // "exception 02 Illegal Data Address"
    QString functionText(int function) const;          // "read holding registers"
    QString faultText(const ModbusFault& fault) const; // "unit 2 instead of 1"
    QString errorText(const SimError& error) const;    // "no answer within 200 ms"; empty for none
    // A request's last problem as the table and the report show it: its last exception, else
    // its last error.
    QString problemText(const SimStatus& status) const;
    QString logText(const SimLogEntry& entry) const; // "read list, row 1: exception 02 ..."
    // The line of the log as the window and marvex-cli show it: "12:00:01.250  " and its text.
    QString logLine(const SimLogEntry& entry, const QTime& at) const;
    // What a log line gives on demand: for a slave's outage, a heading and each request it
    // stopped with its Mnemonic ("read list, row 1 (Boiler)"); empty for any other line.
    QStringList logDetails(const SimLogEntry& entry) const;
    // The question before the first write: "Send the write requests now? 2 write requests to
    // 1 slave; ...".
    QString confirmationText(const WriteReadBack& readBack) const;
    // What the read-back found: "Before the first write, the values of 1 write request were
    // read from 1 slave ...", counting only the targets read and the slaves that answered.
    QString readBackText(const WriteReadBack& readBack) const;
    // One text for each write request whose target could not be read: held until its bytes
    // are edited, or sent with the bytes edited since.
    QStringList unreadableTexts(const WriteReadBack& readBack) const;
    QString durationText(qint64 ms) const; // "1 min 5 s"
    // A request as the run's report gives it, with where its frames went: "read list, row 1:
    // 127.0.0.1:502 read holding registers, Address 0, Points 2: answered, Answers 20,
    // Errors 0", then its last problem and, for a write not sent, the bytes it would send.
    QString reportLine(int request, const SimStatus& status, const QString& target) const;
    // "read list, row 2 was not answered: exception 02 ...", for a read request never
    // answered; empty for any other request.
    QString unansweredText(int request, const SimStatus& status) const;
    // The verdict of a run from its unanswered texts: those, one a line, or that every read
    // request was answered.
    QString verdictText(const QStringList& unanswered) const;

private:
    const MessageTable& messages_;
    const SimSetup& setup_;
};

} // namespace marvex
