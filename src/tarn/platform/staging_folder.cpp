#include "tarn/platform/staging_folder.h"

#include "tarn/platform/xdg_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tarn {

namespace {

// Two mounts of one file system share the device number but still refuse a link or a rename
// between them, so the mount is compared as well.
bool OnTheSameMount(int first, int second) {
    struct statx a {};
    struct statx b {};
    const unsigned mask = STATX_MNT_ID;
    return ::statx(first, "", AT_EMPTY_PATH, mask, &a) == 0 &&
           ::statx(second, "", AT_EMPTY_PATH, mask, &b) == 0 &&
           a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor &&
           (a.stx_mask & b.stx_mask & STATX_MNT_ID) != 0 && a.stx_mnt_id == b.stx_mnt_id;
}

bool Before(const timespec& time, const timespec& moment) {
    return time.tv_sec < moment.tv_sec ||
           (time.tv_sec == moment.tv_sec && time.tv_nsec < moment.tv_nsec);
}

} // namespace

std::filesystem::path StagingFolderPath() {
    return std::filesystem::path(ProgramXdgFolder("XDG_CACHE_HOME", ".cache")) / "staging";
}

UniqueFd OpenStagingFolderFor(int folder) {
    const std::filesystem::path staging = StagingFolderPath();
    std::error_code error;
    std::filesystem::create_directories(staging.parent_path(), error);
    ::mkdir(staging.c_str(), 0700);
    UniqueFd stagingFd(::open(staging.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!stagingFd || ::fstat(stagingFd.Get(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & 077) != 0 || !OnTheSameMount(stagingFd.Get(), folder)) {
        return UniqueFd();
    }
    return stagingFd;
}

void RemoveStagingLeftovers(const timespec& before) {
    const std::filesystem::path staging = StagingFolderPath();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(staging, error), end; !error && entry != end;
         entry.increment(error)) {
        struct stat status {};
        // Naming a file by a link changes its inode's change time.
        if (::lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            Before(status.st_ctim, before)) {
            ::unlink(entry->path().c_str());
        }
    }
}

} // namespace tarn
