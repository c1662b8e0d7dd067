#include "testkit/demo_favorites.h"
#include "testkit/demo_site.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int SHORTCUTS = 300;
constexpr int KILLS = 32;

// Starts the program with its output discarded and the extra environment set.
pid_t Spawn(const fs::path& program, const std::map<std::string, std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!extra.contains(text.substr(0, text.find('=')))) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : extra) {
        entries.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// What is wrong with a shortcut after a write-back that may have been cut short: it must hold
// its original lines and at most one complete IconFile and IconIndex pair with the found URL.
std::string Damage(const std::string& original, const std::string& now,
                   const std::string& iconUrl) {
    const std::string written = "IconFile=" + iconUrl + "\r\nIconIndex=1\r\n";
    if (now == original || now == original + written) {
        return {};
    }
    return "holds:\n" + now;
}

// Kills the terminal runner at random moments of runs that write found icon URLs back into a
// few hundred shortcuts, and checks after every kill that no shortcut is damaged and that no
// file was left beside them.
TEST(KillTrial, ShortcutsSurviveARunnerKilledAtAnyMoment) {
    test::TempDir dir;
    DemoSite site({0, std::chrono::milliseconds(0), std::chrono::milliseconds(0), 1, {}});
    const fs::path favorites = dir / "home/Favorites";
    const std::vector<DemoFavorite> written =
        WriteDemoFavorites(site, favorites, {SHORTCUTS, 5, false, true});
    std::map<fs::path, std::string> originals;
    for (const DemoFavorite& favorite : written) {
        originals[favorite.file] = test::ReadFile(favorite.file);
    }

    const fs::path runner = dir / "qelvari-run";
    fs::copy_file(QELVARI_RUNNER, runner);
    fs::create_directories(dir / "icons");
    // The page is analysed again when an icon URL is recorded, so that every run writes back.
    test::WriteFile(dir / "qelvari.ini", "[Favicon]\nDefaultFolder=1\nAnalyzeHtml=1\n"
                                         "AnalyzeFound=1\nSaveFaviconURL=1\nUseOutputFolder=1\n"
                                         "OutputFolder=" +
                                             (dir / "icons").string() +
                                             "/\nCreateLog=1\nConnect=4\n");
    const std::map<std::string, std::string> environment = {
        {"HOME", (dir / "home").string()},
        {"XDG_DATA_DIRS", (dir / "none").string()},
        {"XDG_CACHE_HOME", (dir / "cache").string()},
        {"QELVARI_LOCK_FOLDER_FOR_TESTING", dir.Path().string()},
    };

    std::mt19937 random(std::random_device{}());
    // Kills land anywhere while favorites are processed, which begins with the first item line
    // of the log (the browser's start before it writes nothing); the span shrinks to the
    // length of a processing phase seen to end.
    auto processing = std::chrono::milliseconds(2000);
    const fs::path log = dir / "qelvari.log";
    const auto itemsStarted = [&] {
        std::error_code error;
        return fs::file_size(log, error) > 0 && !error &&
               test::ReadFile(log).find("FavURL: ") != std::string::npos;
    };
    int kills = 0;
    int finished = 0;
    // The browser of a killed runner ends when it sees its pipe close; until then it holds the
    // profile, and a new runner's browser could not start.
    const fs::path browserLock = dir / "cache/qelvari/browser/SingletonLock";
    const auto waitForBrowserEnd = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fs::exists(fs::symlink_status(browserLock)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    for (int attempt = 0; kills < KILLS && attempt < 3 * KILLS; ++attempt) {
        waitForBrowserEnd();
        fs::remove(log);
        const pid_t pid = Spawn(runner, environment);
        ASSERT_GT(pid, 0);
        int status = 0;
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && !itemsStarted() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto started = std::chrono::steady_clock::now();
        const auto delay = std::chrono::milliseconds(
            std::uniform_int_distribution<long>(0, processing.count())(random));
        while (ended == 0 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() - started < delay) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (ended == pid) {
            ++finished;
            if (itemsStarted()) {
                processing = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
            }
        } else {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ++kills;
        }

        for (const DemoFavorite& favorite : written) {
            const std::string damage =
                Damage(originals[favorite.file], test::ReadFile(favorite.file), favorite.iconUrl);
            ASSERT_EQ(damage, "") << favorite.file << " after kill " << kills;
        }
        for (const auto& entry : fs::recursive_directory_iterator(favorites)) {
            ASSERT_TRUE(entry.is_directory() || originals.contains(entry.path()))
                << entry.path() << " was left beside the shortcuts after kill " << kills;
        }
    }
    int recorded = 0;
    for (const DemoFavorite& favorite : written) {
        recorded += test::ReadFile(favorite.file) != originals[favorite.file] ? 1 : 0;
    }
    std::cout << "kills: " << kills << ", runs that ended by themselves: " << finished
              << ", shortcuts with the icon URL recorded: " << recorded << " of " << SHORTCUTS
              << "\n";
    EXPECT_EQ(kills, KILLS);
    EXPECT_GT(recorded, 0);
}

} // namespace
