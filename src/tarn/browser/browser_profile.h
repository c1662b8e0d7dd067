#pragma once

#include "tarn/browser/browser_failure.h"
#include "tarn/platform/unique_fd.h"

#include <optional>
#include <string>

namespace tarn {

// Where the browser keeps its first profile and so its cache: $XDG_CACHE_HOME/qelvari/browser,
// with ~/.cache in place of a missing or relative $XDG_CACHE_HOME.
std::string BrowserProfileFolder();

// A profile folder held by this process for as long as the object lives. The light browser does
// not guard its profile against a second process, and the program may run once in each log-on
// of a user: each instance takes the first folder no other instance holds, so every log-on gets
// a working browser and the first one keeps the usual cache.
class BrowserProfile {
public:
    // The profile, or why none could be had (ProfileInUse or ProfileUnusable).
    static std::optional<BrowserProfile> Claim(BrowserFailure& failure);

    const std::string& Folder() const { return m_folder; }

private:
    BrowserProfile(std::string folder, UniqueFd lock)
        : m_folder(std::move(folder)), m_lock(std::move(lock)) {}

    std::string m_folder;
    UniqueFd m_lock;
};

} // namespace tarn
