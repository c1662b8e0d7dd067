/*
 * Chooses the browser program, its profile folder and its command line. A test override, read and
 * written under a mutex, wins over the search.
 */
#include "tarn/browser_command.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace tarn {

namespace {

constexpr const char* INSTALLED_BROWSER = "/usr/lib/chromium/chromium";
constexpr const char* BROWSER_ON_PATH = "chromium";

struct ExecutableOverride {
    std::mutex mutex;
    std::string path;
};

ExecutableOverride& Override() {
    // A function-local static, built once even when first called from several threads.
    static ExecutableOverride executable;
    return executable;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    // The reentrant lookup with a 16 KiB buffer for the account's home folder when HOME is unset
    // or empty; "/" when that fails too.
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

} // namespace

std::string FindBrowserExecutable() {
    {
        std::lock_guard lock(Override().mutex);
        if (!Override().path.empty()) {
            return Override().path;
        }
    }
    // access checks execute permission for the real user id.
    return ::access(INSTALLED_BROWSER, X_OK) == 0 ? INSTALLED_BROWSER : BROWSER_ON_PATH;
}

void SetBrowserExecutableForTesting(std::string path) {
    std::lock_guard lock(Override().mutex);
    Override().path = std::move(path);
}

std::string BrowserProfileFolder() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    // Relative values are to be ignored, as if the variable were not set.
    const std::string base = cacheHome != nullptr && cacheHome[0] == '/' ? std::string(cacheHome)
                                                                         : HomeFolder() + "/.cache";
    return base + "/qelvari/browser";
}

std::vector<std::string> BrowserCommandLine(const std::string& executable,
                                            const std::string& profileFolder) {
    // --remote-debugging-pipe makes the browser talk on fds 3 and 4, the pair
    // DevToolsConnection::Launch maps.
    std::vector<std::string> commandLine = {executable,
                                            "--headless=new",
                                            "--remote-debugging-pipe",
                                            "--user-data-dir=" + profileFolder,
                                            "--no-first-run",
                                            "--no-default-browser-check",
                                            "--disable-background-networking",
                                            "--disable-component-update",
                                            "--disable-sync",
                                            "--disable-gpu",
                                            "--disable-dev-shm-usage",
                                            "--log-level=3"};
    // The browser refuses to run as root with its sandbox.
    if (::geteuid() == 0) {
        commandLine.push_back("--no-sandbox");
    }
    // The start page goes last, after every flag.
    commandLine.push_back("about:blank");
    return commandLine;
}

} // namespace tarn
