/*
 * Checks that rewriting values in a profile file from several threads never changes the
 * process-wide umask, while other threads create icon files through DenyWriteFile and check the
 * modes they get. A watcher thread polls the umask until the worker threads are done. Every thread
 * adds to shared atomic counters. The worker jthreads are joined before the watcher is stopped.
 * The test then checks the final text, the permissions and the number of entries in the folder.
 */
#include "tarn/files/deny_write_file.h"
#include "tarn/profile/private_profile.h"
#include "testkit/temp_dir.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The process's umask as the kernel reports it, read without changing it.
mode_t CurrentUmask() {
    // The kernel's status file is read because calling umask is the only other way to learn the
    // mask, and that call sets it, which would change what the other threads see.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:")) {
            // For a line "Umask:\t0022", the text after the first six characters is "\t0022";
            // stoul skips the tab and reads base 8, giving 18, which equals 022.
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    // Returning 0 after the failure makes the watcher count a missing line as a change, since 0
    // differs from 022.
    ADD_FAILURE() << "no Umask line";
    return 0;
}

// Sets the mask for the object's lifetime and puts back the earlier one when it is destroyed;
// copying is deleted so the mask is restored only once.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Shortcut write-backs on some threads while others store icons and one watches the umask: no
// write-back may touch the process-wide umask, so every icon gets the mode it asks for.
TEST(WriteBack, LeavesTheUmaskAloneWhileIconsAreStoredOnOtherThreads) {
    constexpr int WRITERS = 3;
    constexpr int ICON_STORERS = 2;
    constexpr int ROUNDS = 150;
    // The icon storers expect mode 0644 under this mask, so a write-back that briefly changed the
    // mask would show up as a wrong mode as well as in the watcher.
    const ScopedUmask mask(022);
    test::TempDir dir;
    for (int w = 0; w < WRITERS; ++w) {
        const fs::path file = dir / ("f" + std::to_string(w) + ".url");
        test::WriteFile(file, "[InternetShortcut]\r\nURL=http://example.com/\r\n");
        // The shortcuts get 0640, which differs from the 0644 that new files get here, so the
        // final check can tell whether a write-back kept the file's own mode.
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    fs::create_directory(dir / "icons");

    std::atomic<bool> running{true};
    std::atomic<int> umaskChanges{0};
    std::atomic<int> wrongModes{0};
    std::atomic<int> failures{0};
    // Busy-polls so that even a short-lived change is likely to be caught, and counts each reading
    // other than 022.
    std::jthread watcher([&] {
        while (running) {
            if (CurrentUmask() != 022) {
                ++umaskChanges;
            }
        }
    });
    {
        // The jthreads live only in this block, so their destructors join them all before running
        // is cleared; otherwise the watcher could stop while write-backs still run.
        std::vector<std::jthread> threads;
        for (int w = 0; w < WRITERS; ++w) {
            threads.emplace_back([&, w] {
                const fs::path file = dir / ("f" + std::to_string(w) + ".url");
                for (int i = 0; i < ROUNDS; ++i) {
                    const std::string icon = "http://example.com/" + std::to_string(i) + ".ico";
                    // Each round rewrites both keys with a new icon name, so only the last round's
                    // values should remain in the file.
                    if (!tarn::WritePrivateProfileValues(
                            "InternetShortcut", {{"IconFile", icon}, {"IconIndex", "1"}}, file)) {
                        ++failures;
                    }
                }
            });
        }
        for (int s = 0; s < ICON_STORERS; ++s) {
            threads.emplace_back([&, s] {
                for (int i = 0; i < ROUNDS; ++i) {
                    const fs::path icon =
                        dir / "icons" / (std::to_string(s) + "-" + std::to_string(i) + ".ico");
                    tarn::DenyWriteFile file;
                    if (!file.Create(icon.string()) || !file.Write("icon") || !file.Commit()) {
                        ++failures;
                        // A failed create, write or commit has no file to stat, so the mode check
                        // is skipped.
                        continue;
                    }
                    struct stat status {};
                    // Masking with 07777 keeps the permission and special bits and drops the
                    // file-type bits of st_mode before comparing with 0644.
                    if (::stat(icon.c_str(), &status) != 0 || (status.st_mode & 07777) != 0644) {
                        ++wrongModes;
                    }
                }
            });
        }
    }
    running = false;
    watcher.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(umaskChanges, 0);
    EXPECT_EQ(wrongModes, 0);
    EXPECT_EQ(CurrentUmask(), 022);
    for (int w = 0; w < WRITERS; ++w) {
        const fs::path file = dir / ("f" + std::to_string(w) + ".url");
        EXPECT_EQ(fs::status(file).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // ROUNDS - 1 is 149, so the file must end with IconFile set to .../149.ico and
        // IconIndex=1, placed after the URL line with CRLF endings.
        EXPECT_EQ(test::ReadFile(file), "[InternetShortcut]\r\nURL=http://example.com/\r\n"
                                        "IconFile=http://example.com/" +
                                            std::to_string(ROUNDS - 1) + ".ico\r\nIconIndex=1\r\n");
    }
    // The folder holds the 3 shortcuts plus the icons folder, which makes 4 entries, so any extra
    // entry is a temporary file that was not removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
              WRITERS + 1)
        << "a temporary file was left";
}

} // namespace
