#pragma once
// The time source of every bounded wait (the updater's wait, the ping): the current time in
// milliseconds and a pause. Tests pass a clock that advances only when paused.
#include <chrono>
#include <cstdint>
#include <thread>

namespace marvex::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point.
    virtual std::uint64_t nowMs() = 0;
    // Waits about ms milliseconds. A window's clock handles its pending events meanwhile.
    virtual void pause(std::uint32_t ms) = 0;
};

// The monotonic system clock; the pause simply sleeps (no window to keep alive).
class SteadyClock : public Clock {
public:
    std::uint64_t nowMs() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void pause(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

} // namespace marvex::platform
