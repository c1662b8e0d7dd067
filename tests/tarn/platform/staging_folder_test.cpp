/*
 * Checks that RemoveStagingLeftovers, given a run start, keeps a file when the staging folder from
 * StagingFolderPath under XDG_CACHE_HOME is a symbolic link, writable by others, or owned by
 * another user. Each case builds the folder its own way, writes a file into it and expects that
 * file to survive the clean-up.
 */
#include "support/scoped_env.h"
#include "tarn/platform/staging_folder.h"
#include "testkit/temp_dir.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A staging folder that is not the user's own private folder may hold files that are not the
// program's leftovers: the clean-up at the start of a run deleted every regular file there.
TEST(StagingFolder, CleanUpLeavesAnyFolderButAPrivateOneAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& staging, const fs::path& elsewhere)> make;
    };
    const std::vector<Case> cases = {
        {"a link to another folder",
         [](const fs::path& staging, const fs::path& elsewhere) {
             // In this case letter.txt, written through staging, actually lands in dir/Documents.
             fs::create_directory_symlink(elsewhere, staging);
         }},
        {"a folder others may write",
         [](const fs::path& staging, const fs::path&) {
             fs::create_directory(staging);
             fs::permissions(staging, fs::perms::all);
         }},
        {"a folder of another user",
         [](const fs::path& staging, const fs::path&) {
             fs::create_directory(staging);
             fs::permissions(staging, fs::perms::owner_all);
             // Giving the folder to another uid needs root; without it chown fails and so does the
             // case.
             ASSERT_EQ(::chown(staging.c_str(), ::geteuid() + 1, ::getegid()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
        const fs::path staging = tarn::StagingFolderPath();
        // Only the parent is made, so each case's make step creates the staging entry itself.
        fs::create_directories(staging.parent_path());
        const fs::path elsewhere = dir / "Documents";
        fs::create_directory(elsewhere);
        c.make(staging, elsewhere);
        test::WriteFile(staging / "letter.txt", "kept");
        timespec runStart{};
        ::clock_gettime(CLOCK_REALTIME, &runStart);
        // A minute ahead of now, so letter.txt was written before the run start that is passed in.
        runStart.tv_sec += 60;

        tarn::RemoveStagingLeftovers(runStart);

        EXPECT_EQ(test::ReadFile(staging / "letter.txt"), "kept");
    }
}

} // namespace
