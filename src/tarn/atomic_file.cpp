/*
 * ReplaceFileAtomically resolves a link and takes the mode from the existing file, or from the
 * umask for a new one. It then writes through a temporary file that is removed on any failure.
 */
#include "tarn/atomic_file.h"

#include "tarn/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tarn {

namespace {

// A write may take fewer bytes than asked, so the rest is sent again: of 10 bytes, 4 written
// leaves 6. An interrupted write is simply retried.
bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t DefaultFileMode() {
    // The umask can only be read by setting it, so it is restored at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    std::error_code error;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, error)) {
        target = std::filesystem::canonical(file, error);
        if (error) {
            return false; // a dangling link: there is no file to replace
        }
    }
    mode_t mode = DefaultFileMode();
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            return false;
        }
        // Keeps the set-id and sticky bits as well as the permissions.
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    // Beside the target, so the rename stays within one file system. mkostemp fills in the XXXXXX
    // in place.
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        return false;
    }
    // close is checked because it can report a late write error; Release keeps UniqueFd from
    // closing the descriptor again.
    const bool written = WriteAll(fd.Get(), contents) && ::fchmod(fd.Get(), mode) == 0 &&
                         ::fsync(fd.Get()) == 0 && ::close(fd.Release()) == 0;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace tarn
