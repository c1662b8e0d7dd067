/*
 * Checks the platform NamedMutex, whose TryLock answers Taken, HeldElsewhere or Unavailable. Most
 * tests point the lock folder at a temporary path through ScopedLockFolder; one test instead has
 * no override and checks that every environment of the user resolves to one lock under the home's
 * .local/state/qelvari. The rest check that a missing folder is created private to the user, and
 * that a folder or lock file others control gives Unavailable with a Problem text.
 */
#include "support/scoped_env.h"
#include "support/scoped_lock_folder.h"
#include "tarn/platform/named_mutex.h"
#include "testkit/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using LockResult = tarn::NamedMutex::LockResult;

constexpr const char* NAME = "Qelvari:二重起動はできないわよー";

TEST(NamedMutex, OneHolderAtATimeAndFreeAgainAfterUnlock) {
    test::TempDir dir;
    const test::ScopedLockFolder folder(dir.Path());
    tarn::NamedMutex first(NAME);
    tarn::NamedMutex second(NAME);
    // The first instance takes the lock; the second, of the same name, finds it held until
    // first.Unlock.
    ASSERT_EQ(first.TryLock(), LockResult::Taken);
    EXPECT_EQ(second.TryLock(), LockResult::HeldElsewhere);
    first.Unlock();
    EXPECT_EQ(second.TryLock(), LockResult::Taken);
    // The file name is the mutex name plus .lock, with no other part.
    EXPECT_EQ(tarn::NamedMutex::LockFilePath(NAME), dir / "Qelvari:二重起動はできないわよー.lock");
}

// A run from cron has no runtime folder, one after su still names the first user's, and a
// stranger may make the shared temporary folder's name first: a lock that followed the
// environment let a cron run start beside the window's, or refused every run of the user.
TEST(NamedMutex, EveryEnvironmentOfTheUserMeetsAtOneLockInTheHome) {
    // The home comes from the password entry of the effective user, not from HOME, which the su
    // case sets to /usr.
    const std::string home = ::getpwuid(::geteuid())->pw_dir;
    test::TempDir dir;
    // The runtime folder is owner-only, so the desktop case offers a usable private runtime
    // folder, yet the lock must still go to the home.
    fs::create_directory(dir / "runtime", dir.Path());
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    // planted is the folder a stranger made first at the shared name: it is writable by all and
    // sits where TMPDIR points in the last case.
    const fs::path planted = dir / ("qelvari-" + std::to_string(::geteuid()));
    fs::create_directory(planted);
    fs::permissions(planted, fs::perms::all);
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    };
    const std::vector<Case> cases = {
        {"the desktop", {{"XDG_RUNTIME_DIR", (dir / "runtime").string()}}},
        {"cron", {{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_SESSION_ID", std::nullopt}}},
        {"su, with the first user's runtime folder and home",
         {{"XDG_RUNTIME_DIR", "/usr"}, {"HOME", "/usr"}}},
        {"a stranger's folder at the shared temporary name",
         {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", dir.Path().string()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's variables live in ScopedEnv objects held by unique_ptr, so they are restored
        // when the vector is destroyed at the end of the iteration.
        std::vector<std::unique_ptr<test::ScopedEnv>> environment;
        for (const auto& [name, value] : c.environment) {
            environment.push_back(std::make_unique<test::ScopedEnv>(name, value));
        }
        // Every case expects the same path, and the slash in a/b becomes an underscore.
        EXPECT_EQ(tarn::NamedMutex::LockFilePath("a/b"),
                  fs::path(home) / ".local/state/qelvari/a_b.lock");
    }
}

TEST(NamedMutex, AMissingLockFolderIsMadeTheUsersAlone) {
    test::TempDir dir;
    // The lock folder lies two levels below the temporary folder, and neither level exists yet.
    const test::ScopedLockFolder folder(dir / "state/qelvari");
    tarn::NamedMutex first(NAME);
    tarn::NamedMutex second(NAME);
    EXPECT_EQ(first.TryLock(), LockResult::Taken);
    EXPECT_EQ(second.TryLock(), LockResult::HeldElsewhere);
    // Both the created parent and the lock folder must be owner_all only, that is 0700.
    EXPECT_EQ(fs::status(dir / "state").permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dir / "state/qelvari").permissions(), fs::perms::owner_all);
}

TEST(NamedMutex, AFolderOrLockFileOthersControlIsNeverUsedAndSaysWhy) {
    struct Case {
        std::string name;
        bool needsRoot;
        std::function<void(const fs::path& lockFolder)> plant;
    };
    // Each plant makes the lock folder untrustworthy in one way before any mutex is built.
    const Case cases[] = {
        {"a lock folder others may write", false,
         [](const fs::path& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
         }},
        {"a lock folder made by another user", true,
         [](const fs::path& folder) {
             // The second argument copies the attributes of /usr to the new folder; chown then
             // gives it to another user id.
             fs::create_directory(folder, "/usr");
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         }},
        {"a lock file planted by another user", true,
         [](const fs::path& folder) {
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0700);
             // The folder itself is private and the user's, so only the lock file's owner is
             // wrong.
             test::WriteFile(folder / "a.lock", "");
             ASSERT_EQ(::chown((folder / "a.lock").c_str(), 65534, 65534), 0);
         }},
        {"a file where the lock folder belongs", false,
         [](const fs::path& folder) { test::WriteFile(folder, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue; // only root can make a file another user's
        }
        test::TempDir dir;
        const test::ScopedLockFolder folder(dir / "qelvari");
        c.plant(dir / "qelvari");

        tarn::NamedMutex mutex("a");
        // Whatever the cause, TryLock answers Unavailable, Problem gives a reason, and Path still
        // reports where the lock would have been.
        EXPECT_EQ(mutex.TryLock(), LockResult::Unavailable);
        EXPECT_FALSE(mutex.Problem().empty());
        EXPECT_EQ(mutex.Path(), dir / "qelvari/a.lock");
    }
}

} // namespace
