#pragma once

#include "tarn/platform/unique_fd.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tarn {

// A mutex named across the processes of one user, whatever their log-on session: an exclusive
// lock on a file in a folder only the user can write, named after the mutex. It is held, never
// waited for, and the system drops it when the process ends, so a crash never leaves it taken.
class NamedMutex {
public:
    enum class LockResult {
        Taken,         // this object holds the mutex
        HeldElsewhere, // another holder has it
        Unavailable,   // the lock file cannot be used; Problem() says why
    };

    explicit NamedMutex(std::string_view name);
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the mutex without waiting.
    [[nodiscard]] LockResult TryLock();
    void Unlock();

    const std::filesystem::path& Path() const { return m_path; }
    // Why the last TryLock found the lock file unusable.
    const std::string& Problem() const { return m_problem; }

    // In the folder .local/state/qelvari of the user's home as the password database names it,
    // whatever the environment says, so that the window, a terminal, ssh, su and cron all meet
    // there. The file is named after the mutex.
    static std::filesystem::path LockFilePath(std::string_view name);

private:
    std::filesystem::path m_path;
    std::string m_problem;
    UniqueFd m_fd;
};

// Puts every lock file of this process in the folder instead, so that tests that start whole
// runs side by side do not refuse each other; an empty path puts the user's own folder back.
void SetLockFolderForTesting(std::filesystem::path folder);

} // namespace tarn
