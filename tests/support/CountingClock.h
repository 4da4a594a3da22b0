#pragma once
// The steady clock, counting its pauses: the launcher tests of every platform use it.
// Only the standard library here.
#include "platform/Clock.h"

namespace marvex::test {

class CountingClock : public platform::SteadyClock {
public:
    void pause(std::uint32_t ms) override
    {
        ++pauses;
        platform::SteadyClock::pause(ms);
    }
    int pauses = 0;
};

} // namespace marvex::test
