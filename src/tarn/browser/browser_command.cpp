#include "tarn/browser/browser_command.h"

#include "tarn/text/split_tokens.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tarn {

namespace {

constexpr const char* HEADLESS_SHELL = "/usr/lib/chromium/chromium-headless-shell";
constexpr const char* FULL_BROWSER = "/usr/lib/chromium/chromium";
constexpr const char* BROWSER_ON_PATH = "chromium";

struct ExecutableOverride {
    std::mutex mutex;
    std::string path;
};

ExecutableOverride& Override() {
    static ExecutableOverride executable;
    return executable;
}

bool IsHeadlessShell(const std::string& executable) {
    return std::filesystem::path(executable).filename() == "chromium-headless-shell";
}

} // namespace

std::string FindBrowserExecutable() {
    {
        std::lock_guard lock(Override().mutex);
        if (!Override().path.empty()) {
            return Override().path;
        }
    }
    for (const char* candidate : {HEADLESS_SHELL, FULL_BROWSER, BROWSER_ON_PATH}) {
        if (IsStartable(candidate)) {
            return candidate;
        }
    }
    return {};
}

void SetBrowserExecutableForTesting(std::string path) {
    std::lock_guard lock(Override().mutex);
    Override().path = std::move(path);
}

bool IsStartable(const std::string& executable) {
    if (executable.empty()) {
        return false;
    }
    if (executable.find('/') != std::string::npos) {
        std::error_code error;
        return ::access(executable.c_str(), X_OK) == 0 &&
               !std::filesystem::is_directory(executable, error);
    }
    const char* path = std::getenv("PATH");
    std::deque<std::string> folders;
    SplitTokens(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ":", folders);
    return std::ranges::any_of(folders, [&executable](const std::string& folder) {
        return IsStartable(folder + "/" + executable);
    });
}

bool BrowserMayRunAsThisUser() {
    const char* allowed = std::getenv("QELVARI_BROWSER_AS_ROOT");
    return ::geteuid() != 0 || (allowed != nullptr && std::string_view(allowed) == "1");
}

std::vector<std::string> BrowserCommandLine(const std::string& executable,
                                            const std::string& profileFolder) {
    std::vector<std::string> commandLine = {executable};
    if (IsHeadlessShell(executable)) {
        // The pages only ever load icon addresses the program chose itself, so nothing is gained
        // by a renderer process per site: one renderer for every page does twice the navigations
        // of the full browser for a third of its memory. A browser running in one process does
        // fewer still at first, but grows slower with every navigation until waits time out.
        for (const char* flag : {"--renderer-process-limit=1", "--disable-site-isolation-trials",
                                 "--disable-features=IsolateOrigins,site-per-process"}) {
            commandLine.push_back(flag);
        }
    } else {
        commandLine.push_back("--headless=new");
    }
    for (const char* flag :
         {"--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
          "--disable-background-networking", "--disable-component-update", "--disable-sync",
          "--disable-gpu", "--disable-dev-shm-usage", "--log-level=3"}) {
        commandLine.push_back(flag);
    }
    commandLine.push_back("--user-data-dir=" + profileFolder);
    // The browser refuses to run as root with its sandbox.
    if (::geteuid() == 0) {
        commandLine.push_back("--no-sandbox");
    }
    commandLine.push_back("about:blank");
    return commandLine;
}

} // namespace tarn
