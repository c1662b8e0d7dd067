/*
 * Resolves the user's home and XDG base folders from the environment, then from the password
 * database, then the root folder, and appends the program's folder name.
 */
#include "tarn/platform/xdg_folder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tarn {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    // With a fixed 16384-byte buffer, an entry too large for it makes getpwuid_r fail, and the
    // code falls through to "/".
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

std::string XdgBaseFolder(const char* variable, std::string_view fallbackUnderHome) {
    const char* value = std::getenv(variable);
    // Relative values are to be ignored, as if the variable were not set.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    std::string folder = HomeFolder();
    // Example: HOME=/home/u gives /home/u/.config, while HOME=/ gives /.config without a doubled
    // slash.
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + std::string(fallbackUnderHome);
}

std::string ProgramXdgFolder(const char* variable, std::string_view fallbackUnderHome) {
    return XdgBaseFolder(variable, fallbackUnderHome) + "/" + std::string(PROGRAM_FOLDER_NAME);
}

} // namespace tarn
