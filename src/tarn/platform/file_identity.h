#pragma once

#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace tarn {

// Which file a process read, and in which state: the same device and inode name the same file,
// and the same size and modification time say that nobody wrote it since.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity Of(const struct stat& status) {
        return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    }

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

} // namespace tarn
