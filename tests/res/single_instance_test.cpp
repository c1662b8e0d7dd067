#include "res/single_instance.h"
#include "support/scoped_env.h"
#include "support/scoped_lock_folder.h"
#include "tarn/platform/staging_folder.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every run emptied the staging folder at its start, also under another instance's writes (a run
// from cron beside the window's): only the instance that holds the guard may clean it.
TEST(SingleInstance, OnlyTheHolderOfTheGuardRemovesStagingLeftovers) {
    test::TempDir dir;
    const test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    const test::ScopedLockFolder locks(dir / "locks");
    const fs::path staging = tarn::StagingFolderPath();
    fs::create_directories(staging);
    fs::permissions(staging, fs::perms::owner_all);
    test::WriteFile(staging / ".qvleftover", "left by a killed instance");
    // Change times come from a coarse clock; the leftover must lie clearly before the start.
    ::usleep(20000);

    tarn::NamedMutex first(SINGLE_INSTANCE_MUTEX);
    EXPECT_EQ(TakeSingleInstanceGuard(first), std::nullopt);
    EXPECT_FALSE(fs::exists(staging / ".qvleftover"));

    test::WriteFile(staging / ".qvwriting", "named by the first instance's write");
    tarn::NamedMutex second(SINGLE_INSTANCE_MUTEX);
    const std::optional<InstanceRefusal> refusal = TakeSingleInstanceGuard(second);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->heldElsewhere);
    EXPECT_TRUE(fs::exists(staging / ".qvwriting"));
}

} // namespace
