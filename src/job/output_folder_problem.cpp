/*
 * Checks the output folder with POSIX calls in a fixed order: existence, then kind, then write and
 * search access. The first failure becomes a message that names the folder and ends with the
 * notice that the run goes on without storing icons.
 */
#include "job/output_folder_problem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view WITHOUT_OUTPUT = "アイコンの出力をせずに処理します。";

std::string Told(const std::string& folder, const std::string& what) {
    return "指定された出力フォルダ（" + folder + "）" + what + std::string(WITHOUT_OUTPUT);
}

} // namespace

std::optional<std::string> OutputFolderProblem(const std::string& folder) {
    struct stat status {};
    // Only ENOENT reads as missing; any other stat failure carries the system's own text for
    // errno.
    if (::stat(folder.c_str(), &status) != 0) {
        return Told(folder, errno == ENOENT ? "が存在しません。"
                                            : "を確かめられません（" +
                                                  std::string(std::strerror(errno)) + "）。");
    }
    // stat follows symbolic links, so a link to a folder passes as a folder.
    if (!S_ISDIR(status.st_mode)) {
        return Told(folder, "はフォルダではありません。");
    }
    // Every icon stored there would fail, and the favorite be counted as without an icon.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        // AT_EACCESS tests with the effective IDs, and X_OK is required because a file can only be
        // created in a folder that can also be searched.
        return Told(folder, "に書き込めません（" + std::string(std::strerror(errno)) + "）。");
    }
    return std::nullopt;
}
