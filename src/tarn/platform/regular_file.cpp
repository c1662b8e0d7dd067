#include "tarn/platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarn {

UniqueFd OpenRegularFile(int folder, const char* name, int flags, mode_t mode) {
    UniqueFd fd(::openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
    struct stat status {};
    if (!fd || ::fstat(fd.Get(), &status) != 0) {
        return UniqueFd();
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return UniqueFd();
    }
    // Regular files never block anyway; the flag is dropped so that writes behave as usual.
    const int statusFlags = ::fcntl(fd.Get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd.Get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        return UniqueFd();
    }
    return fd;
}

} // namespace tarn
