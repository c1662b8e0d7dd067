#include "tarn/browser/browser_profile.h"

#include "tarn/platform/file_lock.h"
#include "tarn/platform/xdg_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tarn {

namespace {

// Log-ons of one user running the program at the same time; each has a profile of its own.
constexpr int PROFILE_SLOTS = 8;

std::string SlotFolder(int slot) {
    const std::string first = BrowserProfileFolder();
    return slot == 1 ? first : first + "-" + std::to_string(slot);
}

} // namespace

std::string BrowserProfileFolder() {
    return ProgramXdgFolder("XDG_CACHE_HOME", ".cache") + "/browser";
}

std::optional<BrowserProfile> BrowserProfile::Claim(BrowserFailure& failure) {
    for (int slot = 1; slot <= PROFILE_SLOTS; ++slot) {
        const std::string folder = SlotFolder(slot);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // The cache records what the user's favorites point to.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        // The lock lies beside the folder, where the browser never looks.
        UniqueFd lock = error ? UniqueFd() : OpenLockFile(folder + ".lock");
        const FileLock taken = lock ? TryLockExclusive(lock.Get()) : FileLock::Failed;
        if (taken == FileLock::Taken) {
            failure = BrowserFailure::None;
            return BrowserProfile(folder, std::move(lock));
        }
        if (taken == FileLock::Failed) {
            failure = BrowserFailure::ProfileUnusable;
            return std::nullopt;
        }
    }
    failure = BrowserFailure::ProfileInUse;
    return std::nullopt;
}

} // namespace tarn
