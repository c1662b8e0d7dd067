#include "tarn/platform/named_mutex.h"

#include "tarn/platform/file_lock.h"
#include "tarn/platform/xdg_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

constexpr std::string_view OWNED_BY_ANOTHER_USER = "他のユーザーが所有しています";
constexpr std::string_view WRITABLE_BY_OTHERS = "他のユーザーも書き込めるフォルダーです";
constexpr std::string_view NOT_A_FOLDER = "フォルダーではありません";

std::string FileNamePart(std::string_view text) {
    std::string part(text);
    for (char& c : part) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    return part;
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Empty when the folder is the user's own and nobody else may write into it (and so plant or
// remove a lock file there); otherwise what is wrong with it.
std::string FolderProblem(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::string(NOT_A_FOLDER);
    }
    if (status.st_uid != ::geteuid()) {
        return std::string(OWNED_BY_ANOTHER_USER);
    }
    if ((status.st_mode & 022) != 0) {
        return std::string(WRITABLE_BY_OTHERS);
    }
    return {};
}

std::filesystem::path PrivateFolder() {
    const std::string_view temporary = Environment("TMPDIR");
    return std::filesystem::path(temporary.empty() ? "/tmp" : temporary) /
           (std::string(PROGRAM_FOLDER_NAME) + "-" + std::to_string(::geteuid()));
}

} // namespace

NamedMutex::NamedMutex(std::string_view name) : m_path(LockFilePath(name)) {}

std::filesystem::path NamedMutex::LockFilePath(std::string_view name) {
    const std::string fileName = FileNamePart(name) + ".lock";
    // After su the variable still names the first user's folder, which is not ours to use.
    const std::string_view runtimeDir = Environment("XDG_RUNTIME_DIR");
    if (!runtimeDir.empty() && FolderProblem(runtimeDir).empty()) {
        return std::filesystem::path(runtimeDir) / fileName;
    }
    return PrivateFolder() / fileName;
}

NamedMutex::LockResult NamedMutex::TryLock() {
    if (m_fd) {
        return LockResult::Taken;
    }
    m_problem.clear();
    const std::filesystem::path folder = m_path.parent_path();
    if (folder == PrivateFolder() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        m_problem = std::strerror(errno);
        return LockResult::Unavailable;
    }
    if (m_problem = FolderProblem(folder); !m_problem.empty()) {
        m_problem = folder.string() + ": " + m_problem;
        return LockResult::Unavailable;
    }
    UniqueFd fd = OpenLockFile(m_path);
    if (!fd) {
        m_problem = std::strerror(errno);
        return LockResult::Unavailable;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || status.st_uid != ::geteuid()) {
        m_problem = std::string(OWNED_BY_ANOTHER_USER);
        return LockResult::Unavailable;
    }
    switch (TryLockExclusive(fd.Get())) {
    case FileLock::Taken:
        break;
    case FileLock::HeldElsewhere:
        return LockResult::HeldElsewhere;
    case FileLock::Failed:
        m_problem = std::strerror(errno);
        return LockResult::Unavailable;
    }
    m_fd = std::move(fd);
    return LockResult::Taken;
}

void NamedMutex::Unlock() {
    m_fd.Reset();
}

} // namespace tarn
