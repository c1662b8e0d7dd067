#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tarn {

// The millisecond tick count and the sleep that timed waits are built on. The count wraps
// around after about 49.7 days; tests replace the clock to show that a wait survives it.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t GetTickCount() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;

    // A sleep that ends early when what the caller waits for comes: pause blocks for at most
    // the given time and returns as soon as the awaited event has happened. A clock that does
    // not follow real time simply sleeps.
    using Pause = std::function<void(std::chrono::milliseconds)>;
    virtual void SleepOrWake(std::uint32_t milliseconds, const Pause& pause) {
        static_cast<void>(pause);
        Sleep(milliseconds);
    }
};

// The system's monotonic clock.
TickClock& SystemTickClock();

} // namespace tarn
