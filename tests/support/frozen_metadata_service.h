#pragma once

#include <sys/types.h>

namespace test {

// The desktop's metadata service on this process's session bus, started and then stopped with
// SIGSTOP while it lives, as a hung service would be: it keeps its name and never answers. It
// goes on again afterwards. Throws when there is no such service to stop.
class FrozenMetadataService {
public:
    FrozenMetadataService();
    ~FrozenMetadataService();
    FrozenMetadataService(const FrozenMetadataService&) = delete;
    FrozenMetadataService& operator=(const FrozenMetadataService&) = delete;

private:
    pid_t m_pid;
};

} // namespace test
