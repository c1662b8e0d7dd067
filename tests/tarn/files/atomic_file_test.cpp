#include "support/identity_of.h"
#include "support/private_namespaces.h"
#include "support/scoped_env.h"
#include "support/unprivileged_files.h"
#include "tarn/files/atomic_file.h"
#include "tarn/platform/staging_folder.h"
#include "testkit/temp_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string OLD_TEXT = "[InternetShortcut]\r\nURL=http://page/\r\n[Other]\r\nKey=kept\r\n";

// Fills the file system of the folder to its last byte.
void FillFileSystem(const fs::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

std::size_t EntriesIn(const fs::path& folder) {
    std::error_code error;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder, error), fs::directory_iterator()));
}

// A file that cannot be replaced by a new one is rewritten in place: writing over its first
// bytes before the disk turns out full tore it, on every link, into a cut-off new text.
TEST(AtomicFile, FullDiskLeavesAFileRewrittenInPlaceWholeOnEveryLink) {
    enum class Reason { HardLinked, FolderClosedToWriting };
    const std::string newText = OLD_TEXT + "IconFile=http://page/" + std::string(16384, 'i');
    const std::string skipped = test::RunInPrivateNamespaces(false, [&] {
        for (const Reason reason : {Reason::HardLinked, Reason::FolderClosedToWriting}) {
            SCOPED_TRACE(static_cast<int>(reason));
            test::TempDir dir;
            const fs::path disk = dir / "disk";
            fs::create_directory(disk);
            test::MountSmallTmpfs(disk, 64 * 1024);
            const fs::path folder = disk / "Favorites";
            const fs::path file = folder / "page.url";
            test::WriteFile(file, OLD_TEXT);
            if (reason == Reason::HardLinked) {
                fs::create_hard_link(file, disk / "other.url");
            }
            FillFileSystem(disk);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            const test::UnprivilegedFiles unprivileged;

            errno = 0;
            EXPECT_FALSE(tarn::ReplaceFileAtomically(file, test::IdentityOf(file), newText));
            EXPECT_EQ(errno, ENOSPC);

            for (const fs::path& link : {file, disk / "other.url"}) {
                if (fs::exists(link)) {
                    const std::string text = test::ReadFile(link);
                    EXPECT_TRUE(text == OLD_TEXT) << link << " begins " << text.substr(0, 100);
                }
            }
        }
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << "A full file system needs a private small tmpfs, as root: " << skipped;
    }
}

// The user may write the shortcut but not its folder, so no new file can take its place.
TEST(AtomicFile, RewritesAWritableFileInAFolderClosedToWriting) {
    test::TempDir dir;
    const fs::path file = dir / "Favorites" / "page.url";
    test::WriteFile(file, OLD_TEXT);
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const test::UnprivilegedFiles unprivileged;

    EXPECT_TRUE(tarn::ReplaceFileAtomically(file, test::IdentityOf(file),
                                            "[InternetShortcut]\r\nURL=http://new/\r\n"));

    EXPECT_EQ(test::ReadFile(file), "[InternetShortcut]\r\nURL=http://new/\r\n");
    EXPECT_EQ(EntriesIn(file.parent_path()), 1u);
}

// Two mounts of one file system share its device number, yet refuse a link or a rename between
// them: the program's staging folder on one cannot name a file for the other.
TEST(AtomicFile, ReplacesAFileOnAnotherMountOfTheStagingFoldersFileSystem) {
    const std::string skipped = test::RunInPrivateNamespaces(false, [&] {
        test::TempDir dir;
        const test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
        fs::create_directories(dir / "real");
        fs::create_directories(dir / "view");
        test::BindMount(dir / "real", dir / "view");
        test::WriteFile(dir / "real/page.url", OLD_TEXT);

        EXPECT_TRUE(tarn::ReplaceFileAtomically(
            dir / "view/page.url", test::IdentityOf(dir / "view/page.url"), "[InternetShortcut]\r\n"));

        EXPECT_EQ(test::ReadFile(dir / "real/page.url"), "[InternetShortcut]\r\n");
        EXPECT_EQ(EntriesIn(dir / "real"), 1u);
        EXPECT_EQ(EntriesIn(tarn::StagingFolderPath()), 0u);
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << "A bind mount needs a private mount namespace, as root: " << skipped;
    }
}

// A process killed between naming a file in the staging folder and renaming it leaves the name;
// the next run removes what is older than itself and nothing newer.
TEST(AtomicFile, StagingLeftoversOlderThanTheRunAreRemoved) {
    test::TempDir dir;
    const test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    const fs::path staging = tarn::StagingFolderPath();
    fs::create_directories(staging);
    fs::permissions(staging, fs::perms::owner_all);
    test::WriteFile(staging / ".qvleftover", "an earlier save");
    timespec runStart{};
    ::clock_gettime(CLOCK_REALTIME, &runStart);
    // Change times come from a coarse clock; the newer file must lie clearly after the start.
    ::usleep(20000);
    test::WriteFile(staging / ".qvcurrent", "a save of this run");

    tarn::RemoveStagingLeftovers(runStart);

    EXPECT_FALSE(fs::exists(staging / ".qvleftover"));
    EXPECT_TRUE(fs::exists(staging / ".qvcurrent"));
}

} // namespace
