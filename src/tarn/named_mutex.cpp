/*
 * Takes a cross-process lock as a non-blocking flock on a file named after the mutex, the session
 * id and ".lock", with "/" and zero bytes replaced.
 */
#include "tarn/named_mutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace tarn {

namespace {

std::string FileNamePart(std::string_view text) {
    std::string part(text);
    for (char& c : part) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    return part;
}

} // namespace

NamedMutex::NamedMutex(std::string_view name) : m_path(LockFilePath(name)) {}

std::filesystem::path NamedMutex::LockFilePath(std::string_view name) {
    const char* session = std::getenv("XDG_SESSION_ID");
    std::string fileName = FileNamePart(name);
    // Without a session id the file is just the name plus ".lock", shared by every session of the
    // user.
    if (session != nullptr && *session != '\0') {
        fileName += "." + FileNamePart(session);
    }
    fileName += ".lock";
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && *runtimeDir != '\0') {
        return std::filesystem::path(runtimeDir) / fileName;
    }
    return std::filesystem::path("/tmp") / (std::to_string(::getuid()) + "-" + fileName);
}

bool NamedMutex::TryLock() {
    if (m_fd) {
        return true;
    }
    // No link is followed: a shared /tmp must not let anyone point the lock at another file.
    UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // flock works on a read-only descriptor too, so a lock file the user may not write can still
    // be locked.
    if (!fd && errno == EACCES) {
        fd.Reset(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    }
    if (!fd || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    m_fd = std::move(fd);
    return true;
}

void NamedMutex::Unlock() {
    // Closing the descriptor releases the flock.
    m_fd.Reset();
}

} // namespace tarn
