#include "support/custom_icon_reader.h"
#include "support/frozen_metadata_service.h"
#include "support/scoped_env.h"
#include "tarn/desktop/custom_icon.h"
#include "testkit/temp_dir.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(CustomIcon, NamesTheIconByAnEscapedFileUri) {
    test::TempDir dir;
    const fs::path favorite = dir / "日本語 #1.url";
    test::WriteFile(favorite, "");
    const fs::path icon = dir / "icons/host@a b%20?.png";
    ASSERT_TRUE(tarn::SetCustomIcon(favorite, icon));
    const std::string uri = test::ReadCustomIcon(favorite);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    EXPECT_EQ(uri.find(' '), std::string::npos) << uri;
    EXPECT_EQ(test::PathOfUri(uri), icon);
}

TEST(CustomIcon, ReplacesTheIconSetBefore) {
    test::TempDir dir;
    const fs::path favorite = dir / "a.url";
    test::WriteFile(favorite, "");
    ASSERT_TRUE(tarn::SetCustomIcon(favorite, "/first.png"));
    ASSERT_TRUE(tarn::SetCustomIcon(favorite, "/second.ico"));
    EXPECT_EQ(test::ReadCustomIcon(favorite), "file:///second.ico");
}

TEST(CustomIcon, FailsForAFileThatIsGone) {
    test::TempDir dir;
    EXPECT_FALSE(tarn::SetCustomIcon(dir / "missing.url", "/icon.png"));
}

TEST(CustomIcon, FailsWithoutASessionBus) {
    // GIO settles on its metadata store at first use; this process's never sees a bus.
    const test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    test::TempDir dir;
    const fs::path favorite = dir / "a.url";
    test::WriteFile(favorite, "");
    EXPECT_FALSE(tarn::SetCustomIcon(favorite, "/icon.png"));
    EXPECT_EQ(test::ReadCustomIcon(favorite), "");
}

// A frozen metadata service keeps its name on the bus and never answers: each call waited for
// the bus's own time limit of 25 s.
TEST(CustomIcon, AFrozenMetadataServiceCostsNoMoreThanTheTimeLimit) {
    test::TempDir dir;
    const fs::path favorite = dir / "a.url";
    test::WriteFile(favorite, "");
    const test::FrozenMetadataService frozen;
    const auto start = std::chrono::steady_clock::now();

    EXPECT_FALSE(tarn::SetCustomIcon(favorite, "/icon.png"));

    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, tarn::CUSTOM_ICON_TIME_LIMIT);
    EXPECT_LT(waited, tarn::CUSTOM_ICON_TIME_LIMIT * 3) << "the bus's own limit is 25 s";
}

// Ctrl-C during the wait for a frozen service held the run until the service's time was up.
TEST(CustomIcon, AbortEndsTheWaitForAFrozenService) {
    test::TempDir dir;
    const fs::path favorite = dir / "a.url";
    test::WriteFile(favorite, "");
    const test::FrozenMetadataService frozen;
    std::atomic<bool> abort{false};
    const auto start = std::chrono::steady_clock::now();
    std::jthread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        abort = true;
    });

    EXPECT_FALSE(tarn::SetCustomIcon(favorite, "/icon.png", &abort));

    EXPECT_LT(std::chrono::steady_clock::now() - start, tarn::CUSTOM_ICON_TIME_LIMIT);
}

} // namespace
