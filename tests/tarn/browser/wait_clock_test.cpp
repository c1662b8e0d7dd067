#include "browser_fixture.h"
#include "tarn/browser/internet_explorer.h"
#include "tarn/thread/tick_clock.h"

#include <functional>
#include <thread>

namespace {

// A tick count that moves only when the wait sleeps.
class FakeTickClock : public tarn::TickClock {
public:
    // afterSleep runs after every sleep with the number of sleeps so far.
    explicit FakeTickClock(std::function<void(int)> afterSleep)
        : m_afterSleep(std::move(afterSleep)) {}

    void Set(std::uint32_t now, std::uint32_t step) {
        m_now = now;
        m_step = step;
        m_sleeps.clear();
    }
    const std::vector<std::uint32_t>& Sleeps() const { return m_sleeps; }

    std::uint32_t GetTickCount() override { return m_now; }
    void Sleep(std::uint32_t milliseconds) override {
        m_sleeps.push_back(milliseconds);
        m_now += m_step;
        m_afterSleep(static_cast<int>(m_sleeps.size()));
        // Leaves the browser time to answer once the server does.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::function<void(int)> m_afterSleep;
    std::uint32_t m_now = 0;
    std::uint32_t m_step = 0;
    std::vector<std::uint32_t> m_sleeps;
};

// Far more sleeps than any wait below should take: the server answers, so that a wait that
// misses its limit ends as complete instead of hanging.
constexpr int RUNAWAY_SLEEPS = 1000;

using WaitClockTest = test::BrowserTest;

TEST_F(WaitClockTest, WaitGivesUpOnceMoreThanTheLimitHasPassedEvenAcrossAWrap) {
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t limit;
        std::size_t expectedSleeps;
    };
    const Case cases[] = {
        {"limit crossed", 5000, 1000, 11},
        {"tick count wraps during the wait", 0xFFFFFFFFu - 250, 1000, 11},
        {"limit shorter than one poll", 0xFFFFFFFFu - 50, 1, 1},
        {"tick count wraps at the limit", 0xFFFFFFFFu - 999, 1000, 11},
    };
    FakeTickClock clock([this](int sleeps) {
        if (sleeps >= RUNAWAY_SLEEPS) {
            AnswerSilentRequests();
        }
    });
    tarn::NInternetExplorer browser(false, clock);
    ASSERT_TRUE(browser.Create(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(browser.Navigate(SilentUrl()));
        clock.Set(c.start, 100);
        EXPECT_FALSE(browser.Wait(c.limit));
        EXPECT_EQ(clock.Sleeps(), std::vector<std::uint32_t>(c.expectedSleeps, 100));
    }
}

TEST_F(WaitClockTest, LimitZeroWaitsForTheCompletePageHoweverLong) {
    constexpr int SLEEPS_BEFORE_ANSWER = 20;
    FakeTickClock clock([this](int sleeps) {
        if (sleeps == SLEEPS_BEFORE_ANSWER) {
            AnswerSilentRequests();
        }
    });
    tarn::NInternetExplorer browser(false, clock);
    ASSERT_TRUE(browser.Create(false));
    ASSERT_TRUE(browser.Navigate(SilentUrl()));
    // Each poll seems to take a quarter of the tick count's range.
    clock.Set(0, 0x40000000u);
    EXPECT_TRUE(browser.Wait(0));
    EXPECT_GE(clock.Sleeps().size(), static_cast<std::size_t>(SLEEPS_BEFORE_ANSWER));
}

} // namespace
