#include "tarn/files/atomic_file.h"

#include "tarn/files/extended_attributes.h"
#include "tarn/platform/regular_file.h"
#include "tarn/platform/staging_folder.h"
#include "tarn/platform/unique_fd.h"
#include "tarn/platform/write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tarn {

namespace {

// Keeps errno of the failure that matters across the clean-up after it.
class SavedErrno {
public:
    SavedErrno() : m_errno(errno) {}
    ~SavedErrno() { errno = m_errno; }
    SavedErrno(const SavedErrno&) = delete;
    SavedErrno& operator=(const SavedErrno&) = delete;

private:
    int m_errno;
};

// Short, so that it fits beside a name as long as the file system allows.
std::string TemporaryName() {
    static constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".qv";
    for (int i = 0; i < 8; ++i) {
        name += LETTERS[random() % LETTERS.size()];
    }
    return name;
}

// Like the platform's read-only attribute, a file without any write bit is not written even by
// a process that could override it.
bool MayWrite(int folder, const std::string& name, const struct stat& status) {
    if ((status.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the name still stands for the file that was read (or, when none was, for nothing);
// old receives what stands there now. Anything else, a symbolic link planted in its place
// included, fails with ESTALE.
bool StillAsRead(int folder, const std::string& name, const std::optional<FileIdentity>& read,
                 struct stat& old) {
    const bool exists = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists != read.has_value() || (read && FileIdentity::Of(old) != *read)) {
        errno = ESTALE;
        return false;
    }
    return true;
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Every hard link shows the same inode, and a folder that may not be written takes no new file,
// so the file is changed where it lies; not atomic, but no link is broken. The space is reserved
// first, so that a full disk fails the write before a byte of the old text is overwritten. The
// descriptor written through is the one checked to be the file that was read.
std::optional<FileIdentity> RewriteInPlace(int folder, const std::string& name,
                                           const FileIdentity& read, std::string_view contents) {
    const UniqueFd fd = OpenRegularFile(folder, name.c_str(), O_WRONLY | O_NOFOLLOW);
    struct stat status {};
    if (!fd || ::fstat(fd.Get(), &status) != 0) {
        return std::nullopt;
    }
    if (FileIdentity::Of(status) != read) {
        errno = ESTALE;
        return std::nullopt;
    }
    const auto size = static_cast<off_t>(contents.size());
    if (size > 0 && ::fallocate(fd.Get(), 0, 0, size) != 0 &&
        !(errno == EOPNOTSUPP && size <= status.st_size)) {
        return std::nullopt;
    }
    // Freshly opened, the descriptor writes from the first byte.
    if (!WriteAll(fd.Get(), contents) || ::ftruncate(fd.Get(), size) != 0 ||
        ::fsync(fd.Get()) != 0 || ::fstat(fd.Get(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity::Of(status);
}

// The new file's owner and mode come from the old one through the descriptor, never through
// the process-wide umask. An owner this process may not give is left as it is.
void TakeOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    ::fchmod(fd, old.st_mode & 07777);
}

// An unnamed file in the folder; where the file system has none, a named one that is removed
// again on failure. The mode of a new file follows the umask as the kernel applies it.
struct Temporary {
    UniqueFd fd;
    std::string name; // empty while the file has no name
    UniqueFd folder;  // where the name is, once it has one
};

Temporary CreateTemporary(int folder) {
    Temporary temporary;
    temporary.fd.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (temporary.fd || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return temporary;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.name = TemporaryName();
        temporary.fd.Reset(::openat(folder, temporary.name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (temporary.fd || errno != EEXIST) {
            break;
        }
    }
    if (!temporary.fd) {
        temporary.name.clear();
    } else {
        temporary.folder.Reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    }
    return temporary;
}

// Renames the named file over the target; its name is removed again when that fails.
bool RenameOver(int folder, Temporary& temporary, const std::string& targetName) {
    const bool renamed =
        ::renameat(temporary.folder.Get(), temporary.name.c_str(), folder, targetName.c_str()) == 0;
    if (!renamed) {
        const SavedErrno saved;
        ::unlinkat(temporary.folder.Get(), temporary.name.c_str(), 0);
    }
    temporary.name.clear();
    return renamed;
}

// Gives the unnamed file a name in the folder and renames it over the target at once.
bool LinkAndRenameOver(int folder, Temporary& temporary, const std::string& targetName,
                       UniqueFd nameFolder) {
    temporary.folder = std::move(nameFolder);
    if (!temporary.folder) {
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd.Get());
    for (int attempt = 0; attempt < 100 && temporary.name.empty(); ++attempt) {
        const std::string name = TemporaryName();
        if (::linkat(AT_FDCWD, self.c_str(), temporary.folder.Get(), name.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            temporary.name = name;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return !temporary.name.empty() && RenameOver(folder, temporary, targetName);
}

// A process killed between naming the unnamed file and renaming it would leave that name
// behind, so the name is given in a folder of the program's own where the next run removes it;
// where that folder is on another mount, beside the target.
bool Publish(int folder, Temporary& temporary, const std::string& targetName) {
    if (!temporary.name.empty()) {
        return RenameOver(folder, temporary, targetName);
    }
    if (UniqueFd staging = OpenStagingFolderFor(folder)) {
        if (LinkAndRenameOver(folder, temporary, targetName, std::move(staging))) {
            return true;
        }
        // A mount the check could not tell apart refuses the link or the rename all the same.
        if (errno != EXDEV) {
            return false;
        }
    }
    return LinkAndRenameOver(folder, temporary, targetName,
                             UniqueFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0)));
}

} // namespace

std::optional<FileIdentity> ReplaceFileAtomically(const std::filesystem::path& file,
                                                  const std::optional<FileIdentity>& read,
                                                  std::string_view contents) {
    std::error_code error;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, error)) {
        target = std::filesystem::canonical(file, error);
        if (error) {
            errno = error.value();
            return std::nullopt; // a dangling link: there is no file to replace
        }
    }
    const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
    const std::string name = target.filename().string();
    const UniqueFd folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        return std::nullopt;
    }
    // From here on the folder is held and the name is never followed, so a link planted in
    // between cannot lead the write to another file.
    struct stat old {};
    if (!StillAsRead(folder.Get(), name, read, old)) {
        return std::nullopt;
    }
    if (read) {
        if (!S_ISREG(old.st_mode)) {
            errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            return std::nullopt;
        }
        if (!MayWrite(folder.Get(), name, old)) {
            return std::nullopt;
        }
        if (old.st_nlink > 1 || !IsWritableFolder(parent)) {
            return RewriteInPlace(folder.Get(), name, *read, contents);
        }
    }

    Temporary temporary = CreateTemporary(folder.Get());
    if (!temporary.fd) {
        return std::nullopt;
    }
    if (read) {
        TakeOwnerAndMode(temporary.fd.Get(), old);
        CopyExtendedAttributes(OpenRegularFile(AT_FDCWD, target.c_str(), O_RDONLY).Get(),
                               temporary.fd.Get());
    }
    struct stat written {};
    if (WriteAll(temporary.fd.Get(), contents) && ::fsync(temporary.fd.Get()) == 0 &&
        ::fstat(temporary.fd.Get(), &written) == 0 && StillAsRead(folder.Get(), name, read, old) &&
        Publish(folder.Get(), temporary, name)) {
        return FileIdentity::Of(written);
    }
    const SavedErrno saved;
    if (!temporary.name.empty()) {
        ::unlinkat(temporary.folder.Get(), temporary.name.c_str(), 0);
    }
    return std::nullopt;
}

} // namespace tarn
