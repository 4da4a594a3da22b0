#pragma once
// The recording of a run: the signals (and the registers or bits of the rows that carry no
// signal, one column each) written to a CSV file while the simulator runs, a line per period
// or a line whenever a value changed. The first column is the time, ISO 8601 local time with
// milliseconds and its offset from UTC (2027-01-05T10:15:30.125+01:00); then a column per
// signal headed by its name and unit, then the registers, headed by the row's Mnemonic (its
// list and row without one) and the register's address. Numbers are written in the C locale
// (a point for decimals), texts quoted as CSV needs, the file UTF-8 with a byte-order mark and
// CR LF line ends, so that spreadsheet programs open it with the right columns. A value not
// read yet is an empty field.
//
// Lines per period lie on the period's grid from the start, so that their times rise by the
// period exactly; a tick the event loop could not keep is left out rather than written late.
// Each line goes to the file as it comes, in one write without a buffer of the program's own:
// a crash of the program loses no line written. The recording stops by itself, saying so, at
// its bound of size or of duration, or when the file cannot be written (a full disk): what was
// written stays, and a line written only in part is taken off again, so that the file ends
// with a whole line. It never stops the run.
#include "foundation/Result.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

class QDateTime;

namespace marvex {

class MessageTable;
class SimSignals;
class Simulator;

struct RecordOptions {
    QString path;
    int periodMs = 1000;
    bool onChange = false;                 // a line when a value changed, not per period
    qint64 maxBytes = 512LL * 1024 * 1024; // the file stops growing at this size
    qint64 maxMs = 7LL * 24 * 3600 * 1000; // and after this long
};

// The periods a recording takes, in ms.
inline constexpr int kLeastRecordPeriodMs = 10;
inline constexpr int kMostRecordPeriodMs = 3600 * 1000;

// "2027-01-05T10:15:30.125+01:00": the time in local time with its offset.
QString isoLocalTime(const QDateTime& time);

class SimRecorder : public QObject {
    Q_OBJECT
public:
    // The signals and the simulator outlive the recorder. Each line decodes the write signals
    // anew (SimSignals::updateWrites).
    SimRecorder(SimSignals& signalValues, const Simulator& simulator, RecordOptions options,
                const MessageTable& messages, QObject* parent = nullptr);
    ~SimRecorder() override;

    // Opens the file (replacing it) and writes the header; refused with the reason when it
    // cannot be written.
    Result<> start();
    // Ends the recording: the file is closed. ended() tells of it.
    void stop();
    bool recording() const { return file_.isOpen(); }
    qint64 lines() const { return lines_; }
    const QStringList& header() const { return header_; }

signals:
    // The recording ended: by stop() (its lines and file) or by itself (why).
    void ended(const QString& text);

private:
    struct Column {
        int request = -1;
        int signal = -1; // a signal of signalValues; -1: register (or bit) `point` of the request
        int point = 0;
    };
    void tick();
    void requestDecoded(int request);
    void writeLine(const QDateTime& time);
    QString field(const Column& column) const;
    void finish(const QString& text);

    SimSignals& signals_;
    const Simulator& simulator_;
    RecordOptions options_;
    const MessageTable& messages_;
    std::vector<Column> columns_;
    std::vector<std::vector<int>> requestColumns_; // register columns by request
    std::vector<QByteArray> lastData_;             // of the requests with register columns
    std::vector<qint64> lastChanges_;              // of the signals
    QStringList header_;
    QFile file_;
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 startMs_ = 0;  // ms since 1970 of the start
    qint64 nextTick_ = 0; // the next period on the grid, ms since the start
    qint64 bytes_ = 0;
    qint64 lines_ = 0;
};

} // namespace marvex
