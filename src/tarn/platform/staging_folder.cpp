#include "tarn/platform/staging_folder.h"

#include "tarn/platform/xdg_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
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

// Nobody else may plant, rename or remove a name in it.
bool IsPrivateFolder(int folder) {
    struct stat status {};
    return ::fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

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
    if (!stagingFd || !IsPrivateFolder(stagingFd.Get()) ||
        !OnTheSameMount(stagingFd.Get(), folder)) {
        return UniqueFd();
    }
    return stagingFd;
}

void RemoveStagingLeftovers(const timespec& before) {
    // Every name is taken relative to the folder opened once, so that a link put in its place, or
    // a folder that others may change, never leads the removal to files that are not ours.
    UniqueFd staging(
        ::open(StagingFolderPath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!staging || !IsPrivateFolder(staging.Get())) {
        return;
    }
    const std::unique_ptr<DIR, CloseDir> entries(::fdopendir(staging.Get()));
    if (!entries) {
        return;
    }
    // The stream closes the descriptor now.
    const int folder = staging.Release();
    while (const dirent* entry = ::readdir(entries.get())) {
        struct stat status {};
        // Naming a file by a link changes its inode's change time.
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && Before(status.st_ctim, before)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
}

} // namespace tarn
