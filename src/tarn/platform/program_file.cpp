#include "tarn/platform/program_file.h"

#include "tarn/platform/xdg_folder.h"

#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tarn {

namespace {

bool IsWritableFolder(const std::filesystem::path& folder) {
    // The effective identity decides, as it does when the file is then written.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Root may write /usr/bin, yet an installed program's files are the user's, not the system's.
bool IsInstalled(const std::filesystem::path& programFolder) {
    std::error_code error;
    return std::filesystem::exists(programFolder / ".." / "share" / "applications" /
                                       (std::string(PROGRAM_FOLDER_NAME) + ".desktop"),
                                   error);
}

} // namespace

std::filesystem::path LocateProgramFile(const std::filesystem::path& besideProgram,
                                        UserFileKind kind) {
    const std::filesystem::path programFolder =
        besideProgram.has_parent_path() ? besideProgram.parent_path() : ".";
    if (!IsInstalled(programFolder) && IsWritableFolder(programFolder)) {
        return besideProgram;
    }
    const std::filesystem::path folder = kind == UserFileKind::Config
                                             ? ProgramXdgFolder("XDG_CONFIG_HOME", ".config")
                                             : ProgramXdgFolder("XDG_STATE_HOME", ".local/state");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder / besideProgram.filename();
}

} // namespace tarn
