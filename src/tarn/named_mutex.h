#pragma once

#include "tarn/unique_fd.h"

#include <filesystem>
#include <string_view>

namespace tarn {

// A mutex named across the processes of one log-on: an exclusive lock on a file in the user's
// runtime folder, named after the mutex and the login session. It is held, never waited for,
// and the system drops it when the process ends, so a crash never leaves it taken.
class NamedMutex {
public:
    explicit NamedMutex(std::string_view name);
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the mutex without waiting; false when another holder has it.
    bool TryLock();
    void Unlock();

    // $XDG_RUNTIME_DIR (else /tmp with the user id in the name), the name, the session id.
    static std::filesystem::path LockFilePath(std::string_view name);

private:
    std::filesystem::path m_path;
    UniqueFd m_fd;
};

} // namespace tarn
