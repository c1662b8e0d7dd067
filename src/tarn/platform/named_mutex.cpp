#include "tarn/platform/named_mutex.h"

#include "tarn/platform/file_lock.h"
#include "tarn/platform/xdg_folder.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarn {

namespace {

constexpr std::string_view OWNED_BY_ANOTHER_USER = "他のユーザーが所有しています";
constexpr std::string_view WRITABLE_BY_OTHERS = "他のユーザーも書き込めるフォルダーです";
constexpr std::string_view NOT_A_FOLDER = "フォルダーではありません";
constexpr std::string_view NO_HOME = "ユーザーのホームフォルダーが分かりません";

std::string FileNamePart(std::string_view text) {
    std::string part(text);
    for (char& c : part) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    return part;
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

std::filesystem::path& LockFolderForTesting() {
    static std::filesystem::path folder;
    return folder;
}

// Every process of the user must find the same lock whatever its environment: a run from cron
// has no XDG_RUNTIME_DIR and one after su may carry another user's, while /run/user/<uid> exists
// only while the user has a log-on session, so a cron run and a window opened later would each
// take a lock of their own. The home that the password database names is the same for all.
std::filesystem::path OwnLockFolder() {
    if (!LockFolderForTesting().empty()) {
        return LockFolderForTesting();
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return {};
    }
    return std::filesystem::path(found->pw_dir) / ".local/state" / PROGRAM_FOLDER_NAME;
}

// Made like an XDG base folder: what is missing is the user's alone.
bool MakeFolder(const std::filesystem::path& folder) {
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

} // namespace

void SetLockFolderForTesting(std::filesystem::path folder) {
    LockFolderForTesting() = std::move(folder);
}

NamedMutex::NamedMutex(std::string_view name) : m_path(LockFilePath(name)) {}

std::filesystem::path NamedMutex::LockFilePath(std::string_view name) {
    return OwnLockFolder() / (FileNamePart(name) + ".lock");
}

NamedMutex::LockResult NamedMutex::TryLock() {
    if (m_fd) {
        return LockResult::Taken;
    }
    m_problem.clear();
    const std::filesystem::path folder = m_path.parent_path();
    if (!m_path.has_parent_path()) {
        m_problem = std::string(NO_HOME);
        return LockResult::Unavailable;
    }
    if (!MakeFolder(folder)) {
        m_problem = folder.string() + ": " + std::strerror(errno);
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
