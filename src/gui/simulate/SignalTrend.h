#pragma once
// The trend of signals: a plot of the chosen signals over the last 1 to 60 minutes, in a tool
// window beside the simulator. The list on the left holds every signal fed so far, each with
// its check box (the first four fed are chosen); the plot draws the chosen ones with their
// values from TrendBuffer (src/core/simulate), a few times a second while it runs.
//
// Pause stops the view (the samples are still kept); the mouse wheel over the plot, or a drag
// across it, zooms into a stretch of time, Reset Zoom returns to the last minutes. The cursor,
// a vertical line that follows the mouse (and stays where it was clicked or last was), shows
// each chosen signal's value at its time under the plot. Export PNG writes the plot as it is
// drawn, at its size, to a file chosen through the chooser (a file dialog unless a test sets
// another).
//
// What it is fed: TrendSample (a signal's name, unit, time and engineering value; BOOL as 0 and
// 1), the times in milliseconds since the epoch as QDateTime::currentMSecsSinceEpoch gives
// them, which is also the window's clock unless a test sets another.
#include "core/simulate/TrendBuffer.h"
#include "gui/common/MarvexDialog.h"

#include <cstdint>
#include <functional>
#include <vector>

class QChart;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTimer;
class QValueAxis;
class QGraphicsLineItem;

namespace marvex {

class Prompter;
struct AppContext;
class TrendChartView;

class SignalTrend : public MarvexDialog {
    Q_OBJECT
public:
    SignalTrend(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~SignalTrend() override;

    void Set_Lang() override;

    // The input: samples of the signals, in time order for each signal.
    void addSamples(const std::vector<TrendSample>& samples);

    using Clock = std::function<std::int64_t()>;
    void setClock(Clock clock) { now_ = std::move(clock); }
    using PngFileChooser = std::function<QString(QWidget* parent, const QString& caption)>;
    void setPngFileChooser(PngFileChooser chooser) { choosePngFile_ = std::move(chooser); }

    // Draws the plot for the stretch shown now (the timer calls it while the view runs).
    void refresh();
    // Puts the cursor at a time and shows the values there.
    void setCursorTime(std::int64_t timeMs);
    std::optional<std::int64_t> cursorTime() const { return cursor_; }
    // Each chosen signal's value at the cursor, in the order of the list; none where it has
    // none there (or with no cursor).
    std::vector<std::optional<double>> cursorValues() const;
    // Writes the plot through the chooser; false when cancelled or not written (the error shown).
    bool exportPng();

    const TrendBuffer& buffer() const { return buffer_; }
    const TrendRange& range() const { return range_; }
    // The stretch of time the plot shows now.
    TrendRange::Span shownSpan() const { return shown_; }

private:
    friend class TrendChartView;
    void signalChecked(QListWidgetItem* item);
    void togglePause();
    void zoomTo(std::int64_t fromMs, std::int64_t toMs);
    // The wheel: a notch in (positive steps) or out around the time under the mouse.
    void zoomAround(std::int64_t timeMs, int steps);
    void resetZoom();
    void showCursor();
    // The time at a horizontal position of the chart view, and back.
    std::int64_t timeAtX(double x) const;
    double xOfTime(std::int64_t timeMs) const;
    QString seriesName(std::size_t signal) const;
    // The signals chosen in the list, in its order.
    std::vector<std::size_t> chosenSignals() const;

    QListWidget* LB_Signals = nullptr;
    QLabel* L_Minutes = nullptr;
    QSpinBox* SE_Minutes = nullptr;
    QPushButton* Btn_Pause = nullptr;
    QPushButton* Btn_Reset_Zoom = nullptr;
    QPushButton* Btn_Export_Png = nullptr;
    TrendChartView* Chart_Trend = nullptr;
    QLabel* L_Cursor = nullptr;
    QTimer* Timer_Trend = nullptr;

    QChart* chart_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    QGraphicsLineItem* cursorLine_ = nullptr;
    std::vector<QLineSeries*> series_; // per signal of the buffer; nullptr while not chosen

    AppContext& ctx_;
    Prompter& prompter_;
    TrendBuffer buffer_;
    TrendRange range_;
    TrendRange::Span shown_;
    std::optional<std::int64_t> cursor_;
    Clock now_;
    PngFileChooser choosePngFile_;
};

} // namespace marvex
