/*
 * Waits in a nested event loop, so other handlers may run before pause returns.
 */
#include "core/update/EventLoopClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace marvex {

std::uint64_t EventLoopClock::nowMs()
{
    return platform::SteadyClock().nowMs();
}

void EventLoopClock::pause(std::uint32_t ms)
{
    QEventLoop loop;
    // The quit is delivered once exec runs, even for 0 ms.
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void processPendingEvents()
{
    QCoreApplication::processEvents();
}

} // namespace marvex
