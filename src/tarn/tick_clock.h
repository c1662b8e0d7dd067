#pragma once

#include <cstdint>

namespace tarn {

// The millisecond tick count and the sleep that timed waits are built on. The count wraps
// around after about 49.7 days; tests replace the clock to show that a wait survives it.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t GetTickCount() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The system's monotonic clock.
TickClock& SystemTickClock();

} // namespace tarn
