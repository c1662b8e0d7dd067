#pragma once

#include <string_view>

namespace tarn {

// Writes from the front of pending until it is empty, going on after interruptions and short
// writes, and drops what was written from it. False, with errno set, when a write fails; on a
// full non-blocking descriptor that is EAGAIN, and the rest is still in pending.
[[nodiscard]] bool WritePending(int fd, std::string_view& pending);

// Writes every byte of bytes, as WritePending does.
[[nodiscard]] inline bool WriteAll(int fd, std::string_view bytes) {
    return WritePending(fd, bytes);
}

} // namespace tarn
