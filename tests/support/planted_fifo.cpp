#include "support/planted_fifo.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

PlantedFifo::PlantedFifo(std::filesystem::path path) : m_path(std::move(path)) {
    if (::mkfifo(m_path.c_str(), 0666) != 0) {
        throw std::runtime_error("mkfifo " + m_path.string() + ": " + std::to_string(errno));
    }
}

PlantedFifo::~PlantedFifo() {
    // Read-write never blocks on a FIFO and counts as both ends; a drained writer is then cut
    // off by the close.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }
}

} // namespace test
