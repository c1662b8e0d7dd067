#pragma once

#include "tarn/platform/unique_fd.h"

#include <sys/types.h>

namespace tarn {

// Opens a file whose name someone else may have chosen or planted: a FIFO or a device there
// would block the opening thread for ever or swallow the bytes, so the open never waits and only
// a regular file is kept. The descriptor is close-on-exec; empty, with errno set, otherwise.
UniqueFd OpenRegularFile(int folder, const char* name, int flags, mode_t mode = 0);

} // namespace tarn
