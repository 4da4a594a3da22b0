// The trend window with a few moving signals, for scripts/screenshots: a quarter of an hour of
// samples at once, then one of each signal every half second while it runs, ten minutes shown.
//   marvex_trend_picture [LANGUAGE_FILE]
#include "core/shell/AppContext.h"
#include "gui/common/GuiPrompter.h"
#include "gui/simulate/SignalTrend.h"

#include <QApplication>
#include <QDateTime>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>

using namespace marvex;

namespace {

// What the boiler's signals do at a time (seconds of the day): a slow wave of the flow
// temperature with a faster ripple, the pressure following it, the valve in steps, the pump
// on and off.
std::vector<TrendSample> samplesAt(std::int64_t timeMs)
{
    const double s = double(timeMs % 86'400'000) / 1000.0;
    const double flow = 62.0 + 6.0 * std::sin(s / 95.0) + 0.8 * std::sin(s / 7.0);
    const double valve = 10.0 * std::floor(5.0 + 4.0 * std::sin(s / 140.0));
    return {
        {QStringLiteral("Boiler flow temperature"), QStringLiteral("°C"), timeMs, flow},
        {QStringLiteral("Boiler return temperature"), QStringLiteral("°C"), timeMs, flow - 14.0 + std::sin(s / 40.0)},
        {QStringLiteral("Valve position"), QStringLiteral("%"), timeMs, valve},
        {QStringLiteral("Pump 1 running"), QString(), timeMs, std::fmod(s, 240.0) < 150.0 ? 1.0 : 0.0},
        {QStringLiteral("Boiler pressure"), QStringLiteral("bar"), timeMs, 1.8 + 0.002 * (flow - 62.0)},
    };
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir workspace;
    AppContext context(workspace.path());
    context.messages.Load_Default_Messages();
    if (argc > 1) {
        const Result<> loaded = context.messages.Load_Language_File(QString::fromLocal8Bit(argv[1]));
        if (!loaded) {
            std::fprintf(stderr, "%s\n", qPrintable(loaded.error()));
            return 2;
        }
    }
    GuiPrompter prompter;
    SignalTrend trend(context, prompter);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (std::int64_t t = now - std::int64_t{15} * 60'000; t <= now; t += 500)
        trend.addSamples(samplesAt(t));
    trend.findChild<QSpinBox*>(QStringLiteral("SE_Minutes"))->setValue(10);
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout,
                     [&] { trend.addSamples(samplesAt(QDateTime::currentMSecsSinceEpoch())); });
    feed.start(500);
    trend.show();
    return app.exec();
}
