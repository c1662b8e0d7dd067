#pragma once

#include "tarn/platform/unique_fd.h"

namespace test {

// A TCP socket bound to a free port on 127.0.0.1, listening when a backlog is given. Throws when
// the system gives none.
struct LoopbackSocket {
    tarn::UniqueFd fd;
    int port = 0;
};

inline constexpr int NOT_LISTENING = 0;

LoopbackSocket BindLoopback(int backlog, int extraFlags = 0);

} // namespace test
