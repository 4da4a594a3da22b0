// The trend window offscreen, driven by objectName and fed samples on a fake clock; and its
// button in the simulator window.
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/shell/AppContext.h"
#include "gui/simulate/SignalTrend.h"
#include "gui/simulate/USimulator.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace marvex::test {
namespace {

constexpr std::int64_t kStart = 1'767'225'600'000; // a morning, in ms since the epoch
constexpr std::int64_t kMinute = 60'000;

// Tests steer two things: the samples handed to the window and the time it believes it is.
// Assigning now changes nothing on screen by itself; refresh() makes the window take the new time.
// Mouse and wheel helpers turn a part of the plot into viewport pixels, so tests using them show
// the window first to have a settled layout.
struct TrendWindow : ::testing::Test {
    TrendWindow()
        : trend(*ws.ctx, ws.prompter)
    {
        // The lambda reads the member at the time of the call, so a later assignment to now moves
        // the window's clock.
        trend.setClock([this] { return now; });
        trend.resize(900, 500);
    }
    // A second a sample for the given seconds from kStart: the flow temperature climbing by
    // 0.5 °C a second, the pump switching every ten seconds, four more signals at steady values.
    void feed(int seconds)
    {
        // The order within a second sets the row numbers the tests use: Flow 0, Pump 1, Level 2,
        // Valve 3, Pressure 4, Speed 5. feed(60) makes 360 samples, with Flow running from 20.0 to
        // 49.5.
        std::vector<TrendSample> samples;
        for (int s = 0; s < seconds; ++s) {
            const std::int64_t t = kStart + std::int64_t(s) * 1000;
            samples.push_back({QStringLiteral("Flow"), QStringLiteral("°C"), t, 20.0 + 0.5 * s});
            // Integer division gives 0 for seconds 0 to 9, 1 for 10 to 19, then 0 again. The empty
            // unit makes the label plain "Pump", without brackets.
            samples.push_back({QStringLiteral("Pump"), QString(), t, double((s / 10) % 2)});
            for (const char* name : {"Level", "Valve", "Pressure", "Speed"})
                samples.push_back({QString::fromLatin1(name), QStringLiteral("%"), t, 7.0});
        }
        trend.addSamples(samples);
        // The clock stands on the last sample, not one second after it, so the right edge of the
        // view has a value: feed(150) ends at kStart + 149 s.
        now = kStart + std::int64_t(seconds - 1) * 1000;
        trend.refresh();
    }
    QChartView* view() { return child<QChartView>(trend, "Chart_Trend"); }
    // The name is the label with its unit, as in "Flow [°C]". nullptr means the signal is not
    // drawn, which a test relies on; the cast holds as long as the chart contains line series
    // only.
    QLineSeries* series(const QString& name)
    {
        for (QAbstractSeries* s : view()->chart()->series())
            if (s->name() == name)
                return static_cast<QLineSeries*>(s);
        return nullptr;
    }
    // The viewport's x at a part (0 to 1) of the plot's width, and the time there.
    int xAt(double part)
    {
        const QRectF area = view()->chart()->plotArea();
        return int(std::lround(area.left() + part * area.width()));
    }
    std::int64_t msPerPixel()
    {
        // Tolerance for comparing times that went through whole pixels. The 1 makes up for the
        // truncating division: 240000 ms over 800 pixels gives 301. The plot must be at least one
        // pixel wide, since its width is the divisor, and the result shrinks as the view is zoomed
        // in.
        return (trend.shownSpan().toMs - trend.shownSpan().fromMs) / std::int64_t(view()->chart()->plotArea().width())
               + 1;
    }
    void mouse(QEvent::Type type, int x, Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons held = Qt::NoButton)
    {
        const QPointF at(x, view()->viewport()->height() / 2.0);
        // Qt separates the button that caused the event from those held during it. The event goes
        // to the viewport, where a graphics view receives its mouse input, and sendEvent returns
        // after handling, so a local event object is enough.
        QMouseEvent event(type, at, view()->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &event);
    }
    void drag(int fromX, int toX)
    {
        mouse(QEvent::MouseButtonPress, fromX, Qt::LeftButton, Qt::LeftButton);
        // A move has no causing button; the held left button is what tells a drag from mere
        // hovering. At the release the button is already up, so nothing is held.
        mouse(QEvent::MouseMove, toX, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, toX, Qt::LeftButton);
    }
    void wheel(int x, int notches)
    {
        const QPointF at(x, view()->viewport()->height() / 2.0);
        // Qt counts 120 units of angle for one ordinary wheel notch; positive notches zoom in
        // here, negative ones out.
        QWheelEvent event(at, view()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
    }

    // ws is declared before trend because trend is built from it, and members are destroyed in
    // reverse, so the window goes before the workspace and the clock value it uses.
    TempWorkspace ws;
    std::int64_t now = kStart;
    SignalTrend trend;
};

TEST_F(TrendWindow, ListsTheSignalsFedAndDrawsTheChosenOnes)
{
    feed(60);
    QListWidget* list = child<QListWidget>(trend, "LB_Signals");
    ASSERT_EQ(list->count(), 6);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Flow [°C]"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Pump"));
    // The first four fed are chosen.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(list->item(row)->checkState(), row < 4 ? Qt::Checked : Qt::Unchecked) << row;
    EXPECT_EQ(view()->chart()->series().size(), 4);
    ASSERT_NE(series(QStringLiteral("Pump")), nullptr);
    // One point per sample, as the 60 seconds fit inside the shown stretch. Points 9 and 10
    // straddle the pump's first switch.
    const QList<QPointF> pump = series(QStringLiteral("Pump"))->points();
    ASSERT_EQ(pump.size(), 60);
    EXPECT_EQ(pump[9], QPointF(double(kStart + 9000), 0.0));
    EXPECT_EQ(pump[10], QPointF(double(kStart + 10'000), 1.0));

    // Row 4 is Pressure. Both changes must reach the chart straight from the check box, as no
    // refresh() follows.
    list->item(4)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(series(QStringLiteral("Flow [°C]")), nullptr);
    ASSERT_NE(series(QStringLiteral("Pressure [%]")), nullptr);
    EXPECT_EQ(series(QStringLiteral("Pressure [%]"))->points().size(), 60);
    EXPECT_EQ(view()->chart()->series().size(), 4);
}

TEST_F(TrendWindow, ShowsTheLastMinutesAndStopsTheViewWhilePaused)
{
    feed(150);
    const std::int64_t end = kStart + 149'000;
    // Five minutes is the starting length. The span is not cut to the data: it begins 151 s before
    // the first sample.
    EXPECT_EQ(trend.shownSpan(), (TrendRange::Span{end - 5 * kMinute, end}));
    child<QSpinBox>(trend, "SE_Minutes")->setValue(2);
    EXPECT_EQ(trend.shownSpan(), (TrendRange::Span{end - 2 * kMinute, end}));
    auto* axis = static_cast<QDateTimeAxis*>(view()->chart()->axes(Qt::Horizontal).front());
    EXPECT_EQ(axis->max().toMSecsSinceEpoch(), end);
    // The last Flow sample is 20 + 0.5 * 149 = 94.5.
    EXPECT_EQ(series(QStringLiteral("Flow [°C]"))->points().back(), QPointF(double(end), 94.5));
    // The first point is the value held at the left edge.
    EXPECT_EQ(series(QStringLiteral("Flow [°C]"))->points().front(), QPointF(double(end - 120'000), 94.5 - 60.0));

    QPushButton* pause = child<QPushButton>(trend, "Btn_Pause");
    pause->click();
    EXPECT_EQ(pause->text(), ws.ctx->msg(Msg::TrendResume));
    // Added directly rather than by feed(), so that one sample arrives and the clock advances
    // while the view is paused.
    trend.addSamples({{QStringLiteral("Flow"), QStringLiteral("°C"), end + 1000, 99.0}});
    now = end + 1000;
    trend.refresh();
    EXPECT_EQ(trend.shownSpan().toMs, end) << "the view stays where it was paused";
    EXPECT_EQ(series(QStringLiteral("Flow [°C]"))->points().back().y(), 94.5);
    // Resuming has to catch up by itself; no refresh() is called before the checks.
    pause->click();
    EXPECT_EQ(pause->text(), ws.ctx->msg(Msg::TrendPause));
    EXPECT_EQ(trend.shownSpan().toMs, end + 1000);
    EXPECT_EQ(series(QStringLiteral("Flow [°C]"))->points().back(), QPointF(double(end + 1000), 99.0))
        << "the sample that came during the pause was kept";
}

TEST_F(TrendWindow, ZoomsByWheelAndDragAndResets)
{
    showAndWait(trend);
    feed(300);
    child<QSpinBox>(trend, "SE_Minutes")->setValue(4);
    const TrendRange::Span whole = trend.shownSpan();
    QPushButton* reset = child<QPushButton>(trend, "Btn_Reset_Zoom");
    EXPECT_FALSE(reset->isEnabled());

    // A drag from a quarter to the half of the plot shows that stretch.
    const std::int64_t slack = msPerPixel();
    drag(xAt(0.25), xAt(0.5));
    // The whole stretch is 240 s, so a quarter is 60 s and the drag should show kStart + 119 s to
    // kStart + 179 s. The slack was measured before the drag, at the coarser scale on which the
    // pixels were picked.
    const std::int64_t quarter = (whole.toMs - whole.fromMs) / 4;
    EXPECT_NEAR(double(trend.shownSpan().fromMs), double(whole.fromMs + quarter), double(slack));
    EXPECT_NEAR(double(trend.shownSpan().toMs), double(whole.fromMs + 2 * quarter), double(slack));
    EXPECT_TRUE(reset->isEnabled());

    // A notch of the wheel in the middle: 80 % of the stretch around the same middle.
    const TrendRange::Span dragged = trend.shownSpan();
    wheel(xAt(0.5), 1);
    const std::int64_t middle = dragged.fromMs + (dragged.toMs - dragged.fromMs) / 2;
    // About 60 s becomes 48 s. The length depends on two edges that may each be off, hence twice
    // the slack.
    EXPECT_NEAR(double(trend.shownSpan().toMs - trend.shownSpan().fromMs), 0.8 * double(dragged.toMs - dragged.fromMs),
                2.0 * double(slack));
    EXPECT_NEAR(double(trend.shownSpan().fromMs + trend.shownSpan().toMs) / 2, double(middle), double(slack));
    // The time goes on; the zoomed view stays.
    now += 10'000;
    trend.refresh();
    // A view following the clock would now end 10 s after the old end.
    EXPECT_LT(trend.shownSpan().toMs, whole.toMs);

    reset->click();
    // The exact comparison includes the 10 s that passed while zoomed: reset returns to the
    // current time, not to the span seen before the drag.
    EXPECT_EQ(trend.shownSpan(), (TrendRange::Span{now - 4 * kMinute, now}));
    EXPECT_FALSE(reset->isEnabled());
    // Out past the longest stretch: back to the last minutes.
    drag(xAt(0.4), xAt(0.6));
    // Thirty notches arrive in a single event. The exact span and the disabled button show that
    // the zoom was dropped, not merely widened to a limit.
    wheel(xAt(0.5), -30);
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(trend.shownSpan(), (TrendRange::Span{now - 4 * kMinute, now}));
}

TEST_F(TrendWindow, TheCursorShowsEachChosenSignalsValueAtItsTime)
{
    showAndWait(trend);
    feed(60);
    child<QSpinBox>(trend, "SE_Minutes")->setValue(1);
    EXPECT_TRUE(child<QLabel>(trend, "L_Cursor")->text().isEmpty());
    // A click: the cursor stays at its time, with the values of that time.
    mouse(QEvent::MouseButtonPress, xAt(0.5), Qt::LeftButton, Qt::LeftButton);
    // Press and release at the same x make a click, which sets the cursor, where a drag would
    // zoom.
    mouse(QEvent::MouseButtonRelease, xAt(0.5), Qt::LeftButton);
    const TrendRange::Span span = trend.shownSpan();
    const std::int64_t middle = span.fromMs + (span.toMs - span.fromMs) / 2;
    ASSERT_TRUE(trend.cursorTime());
    EXPECT_NEAR(double(*trend.cursorTime()), double(middle), double(msPerPixel()));
    const std::vector<std::optional<double>> values = trend.cursorValues();
    ASSERT_EQ(values.size(), 4U);
    EXPECT_EQ(values[0], trend.buffer().valueAt(0, *trend.cursorTime())) << "Flow";
    // The middle is kStart + 29 s, where Flow is 34.5. The tolerance of 0.5 is one sample's step,
    // as a pixel's error can put the cursor before that sample.
    EXPECT_NEAR(*values[0], 20.0 + 0.5 * double(middle - kStart) / 1000.0, 0.5) << "Flow";
    EXPECT_EQ(values[2], 7.0) << "Level";

    // The mouse moving over the plot moves it.
    trend.addSamples({{QStringLiteral("Late"), QStringLiteral("bar"), kStart + 59'000, 3.25}});
    child<QListWidget>(trend, "LB_Signals")->item(6)->setCheckState(Qt::Checked);
    child<QListWidget>(trend, "LB_Signals")->item(1)->setCheckState(Qt::Unchecked);
    trend.setCursorTime(kStart + 30'000);
    // Values follow the list order of the chosen signals: Flow, Level, Valve, Late. Flow is 20 +
    // 0.5 * 30 = 35; Late has its only sample at 59 s, and a value is not carried back to earlier
    // times.
    EXPECT_EQ(trend.cursorValues(), (std::vector<std::optional<double>>{35.0, 7.0, 7.0, std::nullopt}));
    const QString text = child<QLabel>(trend, "L_Cursor")->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Flow = 35 °C"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Late = ") + ws.ctx->msg(Msg::TrendNoValue))) << text.toStdString();
    // The position is held to the plot's right end, kStart + 59 s, exactly where Late gets its
    // value.
    mouse(QEvent::MouseMove, xAt(1.0) + 5); // right of the plot: its last moment
    EXPECT_EQ(trend.cursorValues().back(), 3.25);
    EXPECT_TRUE(child<QLabel>(trend, "L_Cursor")->text().contains(QStringLiteral("Late = 3.25 bar")));
}

TEST_F(TrendWindow, ExportsThePlotAsAPngOfItsSize)
{
    showAndWait(trend);
    feed(30);
    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("boiler")); // the suffix is added
    // chosen is captured by reference, so reassigning it below changes the answer of the same
    // chooser: a name, then nothing, then a path in a folder that does not exist.
    trend.setPngFileChooser([&](QWidget*, const QString& caption) {
        EXPECT_EQ(caption, ws.ctx->msg(Msg::FileTitleTrend));
        return chosen;
    });
    child<QPushButton>(trend, "Btn_Export_Png")->click();
    QImage picture;
    ASSERT_TRUE(picture.load(dir.filePath(QStringLiteral("boiler.png")), "PNG"));
    // The widget's size is in logical pixels, the picture's in device pixels; at a ratio of 2 the
    // picture is twice as wide and high.
    EXPECT_EQ(picture.size(), view()->size() * view()->devicePixelRatio());
    EXPECT_TRUE(ws.prompter.boxes.empty());

    chosen.clear(); // cancelled
    // An empty path counts as cancelling: false is returned, but no error box appears, unlike the
    // failed write below.
    EXPECT_FALSE(trend.exportPng());
    EXPECT_TRUE(ws.prompter.boxes.empty());

    chosen = dir.filePath(QStringLiteral("no folder/boiler.png"));
    EXPECT_FALSE(trend.exportPng());
    ASSERT_EQ(ws.prompter.boxes.size(), 1U);
    EXPECT_EQ(ws.prompter.boxes[0].kind, RecordingPrompter::Box::Error);
    EXPECT_TRUE(ws.prompter.boxes[0].text.startsWith(
        ws.ctx->msg(Msg::TrendNotExported).arg(QDir::toNativeSeparators(chosen), QString())))
        << ws.prompter.boxes[0].text.toStdString();
}

TEST(SimulatorTrendButton, OpensTheTrendAsAToolWindowThatKeepsItsSamples)
{
    TempWorkspace ws;
    TFSimulator window(*ws.ctx, ws.prompter);
    showAndWait(window);
    SignalTrend* trend = window.trendWindow();
    ASSERT_NE(trend, nullptr);
    EXPECT_FALSE(trend->isVisible());
    // Fed while still hidden and before the button is used; the list count at the end shows that
    // opening the window kept this sample.
    trend->addSamples({{QStringLiteral("Flow"), QStringLiteral("°C"), kStart, 20.0}});
    QPushButton* button = child<QPushButton>(window, "Btn_Trend");
    EXPECT_EQ(button->text(), ws.ctx->msg(Msg::SimTrend));
    button->click();
    EXPECT_TRUE(trend->isVisible());
    EXPECT_EQ(trend->windowType(), Qt::Tool);
    EXPECT_EQ(trend->windowTitle(), ws.ctx->msg(Msg::TrendTitle));
    EXPECT_EQ(child<QListWidget>(*trend, "LB_Signals")->count(), 1);
}

} // namespace
} // namespace marvex::test
