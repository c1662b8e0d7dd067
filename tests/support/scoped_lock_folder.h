#pragma once

#include "tarn/platform/named_mutex.h"

#include <filesystem>

namespace test {

// While it lives, this process's instance locks are in the folder instead of the user's own, so
// that tests running side by side do not refuse each other's runs.
class ScopedLockFolder {
public:
    explicit ScopedLockFolder(const std::filesystem::path& folder) {
        tarn::SetLockFolderForTesting(folder);
    }
    ~ScopedLockFolder() { tarn::SetLockFolderForTesting({}); }
    ScopedLockFolder(const ScopedLockFolder&) = delete;
    ScopedLockFolder& operator=(const ScopedLockFolder&) = delete;
};

} // namespace test
