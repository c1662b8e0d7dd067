/*
 * Checks small platform helpers: ReplaceFileExtension and the module-path functions built on it,
 * GetSpecialFolderPath for the user's and all users' Favorites folders found through HOME and
 * XDG_DATA_DIRS, and ThreadRuntime, whose initializer a test can replace.
 */
#include "support/scoped_env.h"
#include "tarn/platform/module_path.h"
#include "tarn/platform/special_folder.h"
#include "tarn/platform/thread_runtime.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(ModulePath, ReplacesTheExtensionOfTheFileNameOnly) {
    struct Case {
        std::string path;
        std::string expected;
    };
    // Only the file name's last extension changes: the dot in my.tools stays, a.b.c loses only .c,
    // and a name without an extension gains one.
    const Case cases[] = {
        {"/opt/my.tools/qelvari", "/opt/my.tools/qelvari.ini"},
        {"/opt/my.tools/sample.exe", "/opt/my.tools/sample.ini"},
        {"/opt/tools/a.b.c", "/opt/tools/a.b.ini"},
        {"qelvari", "qelvari.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tarn::ReplaceFileExtension(c.path, ".ini"), c.expected);
    }
    // The module-path variant must equal the helper applied to GetModulePath.
    EXPECT_EQ(tarn::GetModulePathWithExtension(".log"),
              tarn::ReplaceFileExtension(tarn::GetModulePath(), ".log"));
    EXPECT_EQ(tarn::GetModuleTitle(), "tests_tarn_platform");
}

TEST(SpecialFolder, FindsFavoritesOfTheUserAndOfAllUsers) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "home/Favorites");
    std::filesystem::create_directories(dir / "second/Favorites");
    std::filesystem::create_directories(dir / "third/Favorites");
    test::ScopedEnv home("HOME", (dir / "home").string());
    // The list opens with an empty entry and dir/first has no Favorites, so the first listed
    // folder that holds one, dir/second, must win over dir/third.
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", ":" + (dir / "first").string() + ":" +
                                                  (dir / "second").string() + ":" +
                                                  (dir / "third").string());
    // path starts non-empty to show that a successful call overwrites it.
    std::string path = "unchanged";
    ASSERT_TRUE(tarn::GetSpecialFolderPath(tarn::CSIDL_FAVORITES, path));
    EXPECT_EQ(path, (dir / "home/Favorites").string());
    ASSERT_TRUE(tarn::GetSpecialFolderPath(tarn::CSIDL_COMMON_FAVORITES, path));
    EXPECT_EQ(path, (dir / "second/Favorites").string());
}

TEST(SpecialFolder, FailsAndLeavesThePathWhenThereIsNoFolder) {
    test::TempDir dir;
    // Favorites exists but is a regular file, so it must not count as a folder.
    test::WriteFile(dir / "home/Favorites", "a file, not a folder");
    test::ScopedEnv home("HOME", (dir / "home").string());
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", (dir / "none").string());
    std::string path = "unchanged";
    EXPECT_FALSE(tarn::GetSpecialFolderPath(tarn::CSIDL_FAVORITES, path));
    EXPECT_FALSE(tarn::GetSpecialFolderPath(tarn::CSIDL_COMMON_FAVORITES, path));
    EXPECT_FALSE(tarn::GetSpecialFolderPath(12345, path));
    // None of the failing calls may touch path.
    EXPECT_EQ(path, "unchanged");
}

TEST(ThreadRuntime, SucceedsUnlessATestMakesItFail) {
    EXPECT_TRUE(tarn::ThreadRuntime().Succeeded());
    // The replaced initializer is used by each ThreadRuntime built after it; passing an empty
    // function restores the normal one.
    tarn::ThreadRuntime::SetInitializerForTesting([] { return false; });
    EXPECT_FALSE(tarn::ThreadRuntime().Succeeded());
    tarn::ThreadRuntime::SetInitializerForTesting({});
    EXPECT_TRUE(tarn::ThreadRuntime().Succeeded());
}

} // namespace
