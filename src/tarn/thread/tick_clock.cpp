/*
 * Supplies the real-time TickClock as one function-local static shared by all callers.
 */
#include "tarn/thread/tick_clock.h"

#include <chrono>
#include <thread>

namespace tarn {

namespace {

class SteadyTickClock : public TickClock {
public:
    std::uint32_t GetTickCount() override {
        const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        // Truncating to 32 bits wraps the millisecond count modulo 2^32, about 49.7 days.
        return static_cast<std::uint32_t>(sinceStart.count());
    }
    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    void SleepOrWake(std::uint32_t milliseconds, const Pause& pause) override {
        // Follows real time, so the caller's pause may end the wait early.
        pause(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace

TickClock& SystemTickClock() {
    static SteadyTickClock clock;
    return clock;
}

} // namespace tarn
