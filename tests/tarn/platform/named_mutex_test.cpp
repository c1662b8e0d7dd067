#include "support/scoped_env.h"
#include "tarn/platform/named_mutex.h"
#include "testkit/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using LockResult = tarn::NamedMutex::LockResult;

constexpr const char* NAME = "Qelvari:二重起動はできないわよー";

TEST(NamedMutex, OneHolderAtATimeAndFreeAgainAfterUnlock) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().string());
    test::ScopedEnv session("XDG_SESSION_ID", "7");
    tarn::NamedMutex first(NAME);
    tarn::NamedMutex second(NAME);
    ASSERT_EQ(first.TryLock(), LockResult::Taken);
    EXPECT_EQ(second.TryLock(), LockResult::HeldElsewhere);
    first.Unlock();
    EXPECT_EQ(second.TryLock(), LockResult::Taken);
    EXPECT_EQ(tarn::NamedMutex::LockFilePath(NAME), dir / "Qelvari:二重起動はできないわよー.lock");
}

// The settings file and the log are the user's, not the session's: a run over ssh or from a timer
// beside the window would interleave the log and lose one side's settings.
TEST(NamedMutex, TwoLogOnSessionsOfOneUserShareOneGuard) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().string());
    std::optional<test::ScopedEnv> session;
    session.emplace("XDG_SESSION_ID", "1");
    tarn::NamedMutex first(NAME);
    session.emplace("XDG_SESSION_ID", "2");
    tarn::NamedMutex second(NAME);
    EXPECT_EQ(first.TryLock(), LockResult::Taken);
    EXPECT_EQ(second.TryLock(), LockResult::HeldElsewhere);
}

// A folder that belongs to another user: root gives one away, others find one of root's.
fs::path ForeignFolder(const test::TempDir& dir) {
    if (::geteuid() != 0) {
        return "/usr";
    }
    fs::create_directory(dir / "foreign");
    EXPECT_EQ(::chown((dir / "foreign").c_str(), 65534, 65534), 0);
    return dir / "foreign";
}

TEST(NamedMutex, WithoutAUsableRuntimeFolderTheLockIsInAPrivateFolder) {
    struct Case {
        std::string name;
        std::function<std::optional<std::string>(const test::TempDir&)> runtimeDir;
    };
    const Case cases[] = {
        {"no runtime folder", [](const test::TempDir&) { return std::nullopt; }},
        {"a runtime folder that does not exist",
         [](const test::TempDir& dir) { return (dir / "gone").string(); }},
        {"a foreign runtime folder, as after su",
         [](const test::TempDir& dir) { return ForeignFolder(dir).string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::ScopedEnv temporary("TMPDIR", dir.Path().string());
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeDir(dir));
        test::ScopedEnv session("XDG_SESSION_ID", std::nullopt);
        const fs::path privateFolder = dir / ("qelvari-" + std::to_string(::geteuid()));
        EXPECT_EQ(tarn::NamedMutex::LockFilePath("a/b"), privateFolder / "a_b.lock");

        tarn::NamedMutex first(NAME);
        tarn::NamedMutex second(NAME);
        EXPECT_EQ(first.TryLock(), LockResult::Taken);
        EXPECT_EQ(second.TryLock(), LockResult::HeldElsewhere);
        EXPECT_EQ(fs::status(privateFolder).permissions(), fs::perms::owner_all);
    }
}

TEST(NamedMutex, AFolderOrLockFileOthersControlIsNeverUsedAndSaysWhy) {
    struct Case {
        std::string name;
        bool needsRoot;
        std::function<void(const fs::path& privateFolder)> plant;
    };
    const Case cases[] = {
        {"a private folder others may write", false,
         [](const fs::path& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
         }},
        {"a private folder made by another user", true,
         [](const fs::path& folder) {
             fs::create_directory(folder, "/usr");
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         }},
        {"a lock file planted by another user", true,
         [](const fs::path& folder) {
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0700);
             test::WriteFile(folder / "a.lock", "");
             ASSERT_EQ(::chown((folder / "a.lock").c_str(), 65534, 65534), 0);
         }},
        {"a file where the private folder belongs", false,
         [](const fs::path& folder) { test::WriteFile(folder, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue; // only root can make a file another user's
        }
        test::TempDir dir;
        test::ScopedEnv temporary("TMPDIR", dir.Path().string());
        test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        test::ScopedEnv session("XDG_SESSION_ID", std::nullopt);
        c.plant(dir / ("qelvari-" + std::to_string(::geteuid())));

        tarn::NamedMutex mutex("a");
        EXPECT_EQ(mutex.TryLock(), LockResult::Unavailable);
        EXPECT_FALSE(mutex.Problem().empty());
        EXPECT_EQ(mutex.Path(), tarn::NamedMutex::LockFilePath("a"));
    }
}

} // namespace
