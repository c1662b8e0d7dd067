/*
 * Finds the running executable through /proc/self/exe and derives from its path the title and
 * sibling file paths.
 */
#include "tarn/platform/module_path.h"

#include <filesystem>
#include <system_error>

namespace tarn {

std::string GetModulePath() {
    std::error_code error;
    // On failure the error code is set and an empty path comes back, giving an empty string.
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string ReplaceFileExtension(std::string_view path, std::string_view extension) {
    const std::size_t nameBegin =
        path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    // A dot before the last "/" is in a folder name: "/a.b/c" with ".ini" gives "/a.b/c.ini",
    // while "/x/t.bin" gives "/x/t.ini".
    const bool hasExtension = dot != std::string_view::npos && dot >= nameBegin;
    return std::string(path.substr(0, hasExtension ? dot : path.size())) + std::string(extension);
}

std::string GetModulePathWithExtension(std::string_view extension) {
    return ReplaceFileExtension(GetModulePath(), extension);
}

std::string GetModuleTitle() {
    return std::filesystem::path(GetModulePath()).stem().string();
}

} // namespace tarn
