/*
 * Plots signal values over time, with a cursor that reads them out and an export of the plot as a
 * picture. Samples go into buffer_, and each new signal gets a list item; checking the item
 * creates its line series, which refresh fills from the buffer. range_ settles the stretch of time
 * from the clock, the pause and the zoom; refresh copies it into shown_, on which the axes, the
 * cursor and the conversions between time and pixels rely. A timer redraws while the window is
 * visible and not paused, and the chart view passes mouse actions back to the window.
 */
#include "gui/simulate/SignalTrend.h"

#include "core/shell/AppContext.h"
#include "foundation/Files.h"
#include "foundation/Prompter.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include "gui/common/FileDialogs.h"

#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace marvex {

namespace {

constexpr int kRedrawMs = 500;          // the plot follows the time a few times a second
constexpr std::size_t kFirstChosen = 4; // the first signals fed are chosen at once
constexpr int kDragPixels = 4;          // a shorter drag is a click
// zoomTo widens a shorter stretch to this one about its middle.
constexpr std::int64_t kNarrowestMs = 1000;
constexpr double kWheelFactor = 0.8; // a notch in shows this part of the stretch

// A value as the cursor shows it: whole numbers whole, others with seven digits.
QString valueText(double v)
{
    // The bound comes before the cast: below 1e15 a double holds whole numbers exactly and they
    // fit a long long, while infinity fails the bound and NaN the comparison, so both take the
    // other way. 1500.0 shows as 1500.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 7);
}

// The round step (1, 2 or 5 times a power of ten) nearest to step.
double roundStep(double step)
{
    // step must be greater than zero for the logarithm. 22 has the magnitude 10 and the part 2.2,
    // which gives 20; 80 has the part 8, which gives 100.
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double part = step / magnitude;
    return magnitude * (part < 1.5 ? 1.0 : part < 3.0 ? 2.0 : part < 7.0 ? 5.0 : 10.0);
}

} // namespace

// The plot: the wheel zooms around the time under the mouse, a drag zooms into the stretch it
// spans, the mouse moves the cursor.
class TrendChartView : public QChartView {
public:
    TrendChartView(QChart* chart, SignalTrend& trend, QWidget* parent)
        : QChartView(chart, parent)
        , trend_(trend)
        , band_(new QRubberBand(QRubberBand::Rectangle, this))
    {
        // Asks for moves with no button held, so that the cursor follows the mouse outside a drag
        // too.
        setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // A wheel notch is 120 units, so 240 makes two steps. Smaller amounts, which divide to 0,
        // count as one step in their direction; a purely sideways turn zooms nothing.
        const int delta = event->angleDelta().y();
        if (delta != 0)
            trend_.zoomAround(timeAt(event->position()),
                              delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120));
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Holding a value also marks a drag as running; the moves and the release test it. The
        // band stays hidden until the drag is long enough to count.
        dragFrom_ = event->position().toPoint().x();
        band_->setGeometry(*dragFrom_, 0, 0, height());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int x = event->position().toPoint().x();
        if (dragFrom_) {
            band_->setGeometry(std::min(*dragFrom_, x), 0, std::abs(x - *dragFrom_), height());
            // Coming back close to the start hides the band again, matching what a release there
            // would do: set the cursor, not zoom.
            band_->setVisible(std::abs(x - *dragFrom_) >= kDragPixels);
        }
        trend_.setCursorTime(timeAt(event->position()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !dragFrom_)
            return;
        const int from = *dragFrom_;
        dragFrom_.reset();
        band_->hide();
        const int x = event->position().toPoint().x();
        // The smaller x comes first, so a drag to the left zooms into the same stretch as one to
        // the right.
        if (std::abs(x - from) >= kDragPixels)
            trend_.zoomTo(timeAt(QPointF(std::min(from, x), 0)), timeAt(QPointF(std::max(from, x), 0)));
        else
            trend_.setCursorTime(timeAt(event->position()));
        event->accept();
    }

private:
    std::int64_t timeAt(QPointF viewPosition) const
    {
        // The plot area is measured in the chart's coordinates, so the position goes from the view
        // to the scene and from there to the chart before it becomes a time.
        return trend_.timeAtX(chart()->mapFromScene(mapToScene(viewPosition.toPoint())).x());
    }

    SignalTrend& trend_;
    QRubberBand* band_;
    std::optional<int> dragFrom_;
};

SignalTrend::SignalTrend(AppContext& context, Prompter& prompter, QWidget* parent)
    : MarvexDialog("TFSignalTrend", parent, WindowFrame::Sizeable)
    , ctx_(context)
    , prompter_(prompter)
    , now_([] { return QDateTime::currentMSecsSinceEpoch(); })
    , choosePngFile_([this](QWidget* owner, const QString& caption) {
        return chooseFile(ctx_, owner,
                          {FileKind::Png, true, caption, QStringLiteral("*.png"),
                           proposedFileName(ctx_.configuration.name, QStringLiteral("trend"), QStringLiteral(".png"))});
    })
{
    setWindowFrame(this, Qt::Tool, WindowFrame::Sizeable);
    resize(1000, 560);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* splitter = named<QSplitter>(this, "SP_Trend", Qt::Horizontal);
    outer->addWidget(splitter);

    LB_Signals = named<QListWidget>(splitter, "LB_Signals");
    connect(LB_Signals, &QListWidget::itemChanged, this, &SignalTrend::signalChecked);

    auto* right = new QWidget(splitter);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    auto* controls = new QHBoxLayout;
    L_Minutes = named<QLabel>(right, "L_Minutes");
    SE_Minutes = named<QSpinBox>(right, "SE_Minutes");
    SE_Minutes->setRange(TrendRange::kMinMinutes, TrendRange::kMaxMinutes);
    // Set before valueChanged is connected, so this first value does not start a refresh while the
    // chart is still missing.
    SE_Minutes->setValue(range_.minutes());
    L_Minutes->setBuddy(SE_Minutes);
    Btn_Pause = named<QPushButton>(right, "Btn_Pause");
    Btn_Reset_Zoom = named<QPushButton>(right, "Btn_Reset_Zoom");
    Btn_Export_Png = named<QPushButton>(right, "Btn_Export_Png");
    controls->addWidget(L_Minutes);
    controls->addWidget(SE_Minutes);
    controls->addSpacing(12);
    controls->addWidget(Btn_Pause);
    controls->addWidget(Btn_Reset_Zoom);
    controls->addStretch();
    controls->addWidget(Btn_Export_Png);
    column->addLayout(controls);

    // Made without a parent: the chart view created below takes over the chart, and the chart
    // takes over the axes added to it.
    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_ = new QDateTimeAxis;
    valueAxis_ = new QValueAxis;
    timeAxis_->setTickCount(6);
    valueAxis_->setTickType(QValueAxis::TicksDynamic); // at multiples of a round step
    // With the anchor at zero, an interval of 20 puts ticks at 0, 20 and 40 wherever the range
    // begins.
    valueAxis_->setTickAnchor(0.0);
    valueAxis_->setLabelFormat(QStringLiteral("%g"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    // As a child of the chart the line shares the coordinates of plotArea, so showCursor needs no
    // conversion; the high Z value keeps it above the curves.
    cursorLine_ = new QGraphicsLineItem(chart_);
    cursorLine_->setPen(QPen(QColor(0xb0, 0, 0), 1, Qt::DashLine));
    cursorLine_->setZValue(100);
    cursorLine_->hide();
    Chart_Trend = new TrendChartView(chart_, *this, right);
    Chart_Trend->setObjectName(QStringLiteral("Chart_Trend"));
    column->addWidget(Chart_Trend, 1);
    L_Cursor = named<QLabel>(right, "L_Cursor");
    // A long line wraps in the width the window gives; it never widens the window.
    L_Cursor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    L_Cursor->setWordWrap(true);
    L_Cursor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(L_Cursor);
    splitter->addWidget(LB_Signals);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 760});

    connect(SE_Minutes, &QSpinBox::valueChanged, this, [this](int minutes) {
        range_.setMinutes(minutes);
        refresh();
    });
    connect(Btn_Pause, &QPushButton::clicked, this, &SignalTrend::togglePause);
    connect(Btn_Reset_Zoom, &QPushButton::clicked, this, &SignalTrend::resetZoom);
    connect(Btn_Export_Png, &QPushButton::clicked, this, &SignalTrend::exportPng);
    Btn_Reset_Zoom->setEnabled(false);

    Timer_Trend = new QTimer(this);
    Timer_Trend->setObjectName(QStringLiteral("Timer_Trend"));
    Timer_Trend->setInterval(kRedrawMs);
    // Only the drawing rests while the window is hidden or paused; addSamples goes on filling the
    // buffer. Once visible again, the plot catches up at the next tick.
    connect(Timer_Trend, &QTimer::timeout, this, [this] {
        if (isVisible() && !range_.paused())
            refresh();
    });
    Timer_Trend->start();
    // Both write to the controls, the axes and the cursor line, so they run after all of these
    // exist.
    Set_Lang();
    refresh();
}

SignalTrend::~SignalTrend() = default;

void SignalTrend::Set_Lang()
{
    setWindowTitle(ctx_.msg(Msg::TrendTitle));
    LB_Signals->setToolTip(ctx_.msg(Msg::TrendSignals));
    L_Minutes->setText(ctx_.msg(Msg::TrendMinutes));
    Btn_Pause->setText(ctx_.msg(range_.paused() ? Msg::TrendResume : Msg::TrendPause));
    Btn_Reset_Zoom->setText(ctx_.msg(Msg::TrendResetZoom));
    Btn_Export_Png->setText(ctx_.msg(Msg::TrendExport));
    Chart_Trend->setToolTip(ctx_.msg(Msg::TrendPlotHint));
    showCursor();
}

QString SignalTrend::seriesName(std::size_t signal) const
{
    const TrendBuffer::SignalInfo& info = buffer_.info(signal);
    // A signal "Speed" with the unit "rpm" reads "Speed [rpm]", in the list as in the legend.
    return info.unit.isEmpty() ? info.name : QStringLiteral("%1 [%2]").arg(info.name, info.unit);
}

// A sample that brings a new signal is known by the growth of signalCount. The count before the
// adding is then the index of the new signal, which ties together the buffer, series_ and the list
// item.
void SignalTrend::addSamples(const std::vector<TrendSample>& samples)
{
    for (const TrendSample& sample : samples) {
        const std::size_t known = buffer_.signalCount();
        if (!buffer_.add(sample) || buffer_.signalCount() == known)
            continue;
        // The slot must exist before the item is checked below, since signalChecked ignores an
        // index beyond series_. nullptr stands for a signal not chosen.
        series_.push_back(nullptr);
        auto* item = new QListWidgetItem(seriesName(known));
        item->setData(Qt::UserRole, int(known));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        LB_Signals->addItem(item);
        // Checked only after the item is in the list: the list then reports the change, and
        // signalChecked creates the series. This holds for the indexes 0 to 3.
        if (known < kFirstChosen)
            item->setCheckState(Qt::Checked);
    }
}

void SignalTrend::signalChecked(QListWidgetItem* item)
{
    const auto signal = std::size_t(item->data(Qt::UserRole).toInt());
    if (signal >= series_.size())
        return;
    // A reference to the slot, so the assignments below change series_ itself.
    QLineSeries*& series = series_[signal];
    const bool chosen = item->checkState() == Qt::Checked;
    // itemChanged reports other changes of an item too. When the check already agrees with the
    // presence of a series, there is nothing to do.
    if (chosen == (series != nullptr))
        return;
    if (chosen) {
        series = new QLineSeries;
        series->setName(seriesName(signal));
        // The series must be in the chart before it can be attached to the chart's axes.
        chart_->addSeries(series);
        series->attachAxis(timeAxis_);
        series->attachAxis(valueAxis_);
    } else {
        // removeSeries hands the series back to the caller, so it is deleted here, and the slot
        // returns to nullptr for refresh and chosenSignals to skip.
        chart_->removeSeries(series);
        delete series;
        series = nullptr;
    }
    refresh();
}

void SignalTrend::refresh()
{
    // Taken once, so that all the curves and the axis of this drawing use the same stretch even
    // though the clock moves on.
    shown_ = range_.span(now_());
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (!series_[i])
            continue;
        QList<QPointF> points;
        // The value held at the left edge, from the sample before it.
        const std::vector<TrendPoint> kept = buffer_.points(i, shown_.fromMs, shown_.toMs);
        const std::optional<double> before = buffer_.valueAt(i, shown_.fromMs);
        // With the left edge at 10 000 and samples at 9 400 and 10 600, the value of the first is
        // drawn at 10 000. A sample exactly on the edge makes the extra point needless.
        if (before && (kept.empty() || kept.front().timeMs > shown_.fromMs))
            points.append(QPointF(double(shown_.fromMs), *before));
        for (const TrendPoint& p : kept)
            points.append(QPointF(double(p.timeMs), p.value));
        for (const QPointF& p : points) {
            // The first point sets both limits, so the starting zeros do not pull the range
            // towards zero.
            low = any ? std::min(low, p.y()) : p.y();
            high = any ? std::max(high, p.y()) : p.y();
            any = true;
        }
        series_[i]->replace(points);
    }
    // Without points the axis runs from 0 to 1, and a flat curve at 5 gets 4 to 6, since a range
    // of no height has no tick step. Values from 0 to 100 get a margin of 5 at each end; a fifth
    // of the resulting 110 is 22, so ticks stand 20 apart.
    if (!any) {
        low = 0.0;
        high = 1.0;
    } else if (low == high) {
        low -= 1.0;
        high += 1.0;
    } else {
        const double margin = (high - low) * 0.05;
        low -= margin;
        high += margin;
    }
    valueAxis_->setRange(low, high);
    valueAxis_->setTickInterval(roundStep((high - low) / 5.0));
    const std::int64_t width = shown_.toMs - shown_.fromMs;
    // Labels show milliseconds up to 10 seconds, seconds up to 5 minutes, and hours and minutes
    // beyond.
    timeAxis_->setFormat(width <= 10'000                     ? QStringLiteral("HH:mm:ss.zzz")
                         : width <= std::int64_t{5} * 60'000 ? QStringLiteral("HH:mm:ss")
                                                             : QStringLiteral("HH:mm"));
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(shown_.fromMs), QDateTime::fromMSecsSinceEpoch(shown_.toMs));
    // The cursor keeps its time, not its place, so it has to be placed again whenever the stretch
    // moves.
    showCursor();
}

void SignalTrend::togglePause()
{
    if (range_.paused())
        range_.resume();
    else
        range_.pause(now_());
    // The button names what the next click will do, as in Set_Lang.
    Btn_Pause->setText(ctx_.msg(range_.paused() ? Msg::TrendResume : Msg::TrendPause));
    refresh();
}

void SignalTrend::zoomTo(std::int64_t fromMs, std::int64_t toMs)
{
    // A stretch from 5000 to 5200 has its middle at 5100 and becomes 4600 to 5600.
    if (toMs - fromMs < kNarrowestMs) {
        const std::int64_t middle = fromMs + (toMs - fromMs) / 2;
        fromMs = middle - kNarrowestMs / 2;
        toMs = fromMs + kNarrowestMs;
    }
    // A stretch that range_ refuses changes neither the plot nor the reset button.
    if (!range_.zoom({fromMs, toMs}))
        return;
    Btn_Reset_Zoom->setEnabled(true);
    refresh();
}

void SignalTrend::zoomAround(std::int64_t timeMs, int steps)
{
    // Positive steps narrow and negative ones widen: one step in gives 0.8, one step out 1.25.
    // Each side of the time is scaled by itself, so that the time keeps its place: with 0 to 100 s
    // shown and the mouse at 25 s, one step in shows 5 to 85 s, and 25 s still lies at a quarter.
    const double factor = std::pow(kWheelFactor, steps);
    const TrendRange::Span span = shown_;
    // Keeps the distances to both ends from turning negative, which would move an end the wrong
    // way.
    timeMs = std::clamp(timeMs, span.fromMs, span.toMs);
    const auto from = timeMs - std::int64_t(std::llround(double(timeMs - span.fromMs) * factor));
    const auto to = timeMs + std::int64_t(std::llround(double(span.toMs - timeMs) * factor));
    // Out no further than the longest stretch kept.
    if (to - from > std::int64_t(TrendRange::kMaxMinutes) * 60'000) {
        // Zooming out too far ends the zoom instead of stopping at the limit.
        resetZoom();
        return;
    }
    zoomTo(from, to);
}

void SignalTrend::resetZoom()
{
    range_.resetZoom();
    Btn_Reset_Zoom->setEnabled(false);
    refresh();
}

std::int64_t SignalTrend::timeAtX(double x) const
{
    const QRectF area = chart_->plotArea();
    // A plot area without width would mean a division by zero, so the left edge is answered
    // instead.
    if (area.width() <= 0)
        return shown_.fromMs;
    // Positions beside the plot, over the axis labels for example, count as its nearest edge. With
    // the area from 50 and 800 wide, x = 250 is a quarter, which in a stretch of 60 000 ms is 15
    // 000 ms after its start.
    const double part = std::clamp((x - area.left()) / area.width(), 0.0, 1.0);
    return shown_.fromMs + std::int64_t(std::llround(part * double(shown_.toMs - shown_.fromMs)));
}

// The reverse of timeAtX, but without its limits: a time outside the stretch gets an x outside the
// plot, and showCursor hides the line then. The width counts as at least 1 ms, to keep the
// division defined.
double SignalTrend::xOfTime(std::int64_t timeMs) const
{
    const QRectF area = chart_->plotArea();
    const double width = double(std::max<std::int64_t>(shown_.toMs - shown_.fromMs, 1));
    return area.left() + area.width() * double(timeMs - shown_.fromMs) / width;
}

void SignalTrend::setCursorTime(std::int64_t timeMs)
{
    cursor_ = timeMs;
    showCursor();
}

// Gives the signals in the order of the list. cursorValues goes through the same result, so its
// entries match these one by one.
std::vector<std::size_t> SignalTrend::chosenSignals() const
{
    std::vector<std::size_t> chosen;
    for (int row = 0; row < LB_Signals->count(); ++row) {
        const auto signal = std::size_t(LB_Signals->item(row)->data(Qt::UserRole).toInt());
        if (signal < series_.size() && series_[signal])
            chosen.push_back(signal);
    }
    return chosen;
}

std::vector<std::optional<double>> SignalTrend::cursorValues() const
{
    std::vector<std::optional<double>> values;
    // Each chosen signal gets an entry, empty when there is no cursor or no value at its time, so
    // that the positions still match.
    for (const std::size_t signal : chosenSignals())
        values.push_back(cursor_ ? buffer_.valueAt(signal, *cursor_) : std::nullopt);
    return values;
}

void SignalTrend::showCursor()
{
    if (!cursor_) {
        cursorLine_->hide();
        L_Cursor->clear();
        return;
    }
    const QRectF area = chart_->plotArea();
    const double x = xOfTime(*cursor_);
    cursorLine_->setLine(x, area.top(), x, area.bottom());
    // Only the line disappears when the time leaves the stretch; the text below goes on showing
    // the values at that time, read from the buffer.
    cursorLine_->setVisible(*cursor_ >= shown_.fromMs && *cursor_ <= shown_.toMs);
    QStringList parts;
    for (const std::size_t signal : chosenSignals()) {
        const std::optional<double> value = buffer_.valueAt(signal, *cursor_);
        const TrendBuffer::SignalInfo& info = buffer_.info(signal);
        QString text = info.name + QStringLiteral(" = ") + (value ? valueText(*value) : ctx_.msg(Msg::TrendNoValue));
        // The unit follows a value only, as in "Speed = 1500 rpm"; the text for a missing value
        // stands without one.
        if (value && !info.unit.isEmpty())
            text += QLatin1Char(' ') + info.unit;
        parts << text;
    }
    const QString at = QDateTime::fromMSecsSinceEpoch(*cursor_).toString(QStringLiteral("HH:mm:ss.zzz"));
    L_Cursor->setText(ctx_.msg(Msg::TrendCursorAt).arg(at) + QLatin1Char(' ') + parts.join(QStringLiteral("; ")));
}

bool SignalTrend::exportPng()
{
    QString path = choosePngFile_(this, ctx_.msg(Msg::FileTitleTrend));
    // An empty path means the question was cancelled, which returns false with no message.
    if (path.isEmpty())
        return false;
    // Only a name without an ending gets one: "trend" becomes "trend.png".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    // Takes the chart view as it stands on the screen, in its present size and with the cursor
    // line if visible; the signal list and the cursor's text are outside it. The picture is built
    // in memory first, so the file is written in one call whose error can be shown.
    Chart_Trend->grab().toImage().save(&device, "PNG");
    const Result<> written = writeFileAtomically(path, bytes);
    if (!written) {
        prompter_.error(this, ctx_.msg(Msg::TrendNotExported).arg(QDir::toNativeSeparators(path), written.error()));
        return false;
    }
    return true;
}

} // namespace marvex
