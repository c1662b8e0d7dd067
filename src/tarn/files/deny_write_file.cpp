#include "tarn/files/deny_write_file.h"

#include "tarn/platform/file_lock.h"
#include "tarn/platform/regular_file.h"
#include "tarn/platform/write_all.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

// One hidden name per final name, short whatever the final name's length, so that every writer
// of the same name meets the same lock.
std::string PartName(const std::string& finalName) {
    char name[32];
    std::snprintf(name, sizeof name, ".qv%016zx.part", std::hash<std::string>{}(finalName));
    return name;
}

// The lock is on the file the name showed when it was opened; a writer that was slower to lock
// than another was to put its file in place or throw it away holds a file nobody will see.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 &&
           ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

DenyWriteFile::~DenyWriteFile() {
    Discard();
}

bool DenyWriteFile::Create(const std::string& path) {
    Discard();
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    UniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        return false;
    }
    const std::string finalName = file.filename().string();
    const std::string partName = PartName(finalName);
    // A part left by a writer that was killed is taken over and emptied.
    UniqueFd fd =
        OpenRegularFile(folderFd.Get(), partName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW, 0666);
    if (!fd || TryLockExclusive(fd.Get()) != FileLock::Taken ||
        !StillNamed(folderFd.Get(), partName, fd.Get()) || ::ftruncate(fd.Get(), 0) != 0) {
        return false;
    }
    m_folder = std::move(folderFd);
    m_fd = std::move(fd);
    m_partName = partName;
    m_finalName = finalName;
    return true;
}

bool DenyWriteFile::Write(std::string_view bytes) {
    return WriteAll(m_fd.Get(), bytes);
}

bool DenyWriteFile::Commit() {
    // Flushed first: after a power loss the name must not show an empty or partial file.
    if (!m_fd || ::fsync(m_fd.Get()) != 0 ||
        ::renameat(m_folder.Get(), m_partName.c_str(), m_folder.Get(), m_finalName.c_str()) != 0) {
        return false;
    }
    // The lock goes with the file now in place, until the descriptor is closed.
    m_fd.Reset();
    m_folder.Reset();
    return true;
}

void DenyWriteFile::Discard() {
    if (m_fd) {
        // Removed while the lock is still held, so no other writer is using it.
        ::unlinkat(m_folder.Get(), m_partName.c_str(), 0);
        m_fd.Reset();
        m_folder.Reset();
    }
}

} // namespace tarn
