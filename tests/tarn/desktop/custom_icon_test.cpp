#include "support/custom_icon_reader.h"
#include "support/scoped_env.h"
#include "tarn/desktop/custom_icon.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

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

} // namespace
