#pragma once

#include "tarn/platform/unique_fd.h"

#include <filesystem>

namespace tarn {

enum class FileLock { Taken, HeldElsewhere, Failed };

// Takes an exclusive lock on the open file without waiting; it lasts until the descriptor is
// closed. Failed leaves errno telling why.
[[nodiscard]] FileLock TryLockExclusive(int fd);

// Opens a file that serves only as a lock, made private to the user when missing and never
// reached through a symbolic link.
UniqueFd OpenLockFile(const std::filesystem::path& file);

} // namespace tarn
