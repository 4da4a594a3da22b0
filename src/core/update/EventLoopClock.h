#pragma once
// The clock of the windows: its pause runs the event loop, so that the windows keep painting
// (and show their busy indicator) while an updater or a ping is waited for.
#include "platform/Clock.h"

namespace marvex {

class EventLoopClock : public platform::Clock {
public:
    std::uint64_t nowMs() override;
    void pause(std::uint32_t ms) override;
};

// Handles the pending events of the calling thread once.
void processPendingEvents();

} // namespace marvex
