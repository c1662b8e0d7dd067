/*
 * Calls write repeatedly until pending is empty, retrying on EINTR and advancing the view past
 * each short write.
 */
#include "tarn/platform/write_all.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace tarn {

bool WritePending(int fd, std::string_view& pending) {
    while (!pending.empty()) {
        const ssize_t written = ::write(fd, pending.data(), pending.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that reports zero bytes would otherwise loop for ever, so it is reported as
            // EIO.
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        pending.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace tarn
