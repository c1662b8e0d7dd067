/*
 * Checks that a GatedThread runs its procedure only after Resume, so destroying it unreleased
 * never runs the procedure. Also checks that IsRunning, Join and ExitCode still answer correctly
 * after the procedure has returned.
 */
#include "tarn/thread/gated_thread.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {

TEST(GatedThread, NeverRunsItsProcedureWhenDestroyedUnreleased) {
    std::atomic<bool> ran{false};
    {
        tarn::GatedThread thread([&] {
            ran = true;
            return 0u;
        });
        // A thread that is created but not yet resumed already counts as running.
        EXPECT_TRUE(thread.IsRunning());
    }
    EXPECT_FALSE(ran);
}

TEST(GatedThread, StillAnswersWhetherItRunsAfterItHasEnded) {
    std::promise<void> finish;
    tarn::GatedThread thread([future = finish.get_future().share()] {
        future.wait();
        return 42u;
    });
    thread.Resume();
    EXPECT_TRUE(thread.IsRunning());
    finish.set_value();
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ExitCode(), 42u);
    // A second Join on a thread that has already ended must return rather than block.
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
}

} // namespace
