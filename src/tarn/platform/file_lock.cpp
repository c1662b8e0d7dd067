/*
 * Wraps flock and open for lock files: EWOULDBLOCK from a non-blocking exclusive flock means
 * another open file holds the lock; any other error is Failed.
 */
#include "tarn/platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace tarn {

FileLock TryLockExclusive(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return FileLock::Taken;
    }
    return errno == EWOULDBLOCK ? FileLock::HeldElsewhere : FileLock::Failed;
}

UniqueFd OpenLockFile(const std::filesystem::path& file) {
    return UniqueFd(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
}

} // namespace tarn
