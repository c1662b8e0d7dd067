/*
 * Checks NamedMutex through its lock file: two instances of one name exclude each other until
 * Unlock, the file sits in XDG_RUNTIME_DIR named after the mutex and XDG_SESSION_ID, and with
 * neither variable set it falls back to /tmp, keyed by the user id.
 */
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "tarn/named_mutex.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* NAME = "Qelvari:二重起動はできないわよー";

TEST(NamedMutex, OneHolderAtATimeAndFreeAgainAfterUnlock) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().string());
    test::ScopedEnv session("XDG_SESSION_ID", "7");
    tarn::NamedMutex first(NAME);
    tarn::NamedMutex second(NAME);
    ASSERT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    first.Unlock();
    EXPECT_TRUE(second.TryLock());
    // With session 7 the file is the name plus ".7.lock" inside the runtime folder.
    EXPECT_EQ(tarn::NamedMutex::LockFilePath(NAME),
              dir / "Qelvari:二重起動はできないわよー.7.lock");
}

TEST(NamedMutex, TwoLogOnSessionsDoNotBlockEachOther) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().string());
    std::optional<test::ScopedEnv> session;
    session.emplace("XDG_SESSION_ID", "1");
    tarn::NamedMutex first(NAME);
    // Each mutex is built under a different session id, and both take their lock, so the id keeps
    // the two apart.
    session.emplace("XDG_SESSION_ID", "2");
    tarn::NamedMutex second(NAME);
    EXPECT_TRUE(first.TryLock());
    EXPECT_TRUE(second.TryLock());
}

TEST(NamedMutex, FallsBackToTmpWithTheUserId) {
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    test::ScopedEnv session("XDG_SESSION_ID", std::nullopt);
    // The slash in a/b becomes an underscore in the file name.
    EXPECT_EQ(tarn::NamedMutex::LockFilePath("a/b"),
              std::filesystem::path("/tmp") / (std::to_string(::getuid()) + "-a_b.lock"));
}

} // namespace
