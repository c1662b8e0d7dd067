#pragma once

#include <filesystem>

namespace tarn {

// The user's folders that take a program's files when its own folder cannot.
enum class UserFileKind {
    Config, // $XDG_CONFIG_HOME, default ~/.config: settings
    State,  // $XDG_STATE_HOME, default ~/.local/state: logs
};

// Where a file of the program lives. Beside the executable (besideProgram) for a build folder or
// a portable copy whose folder is writable; for an installed program (its menu entry lies in
// ../share/applications beside its folder) or an unwritable folder, a file of the same name in
// the user's folder of that kind under "qelvari", made when missing.
std::filesystem::path LocateProgramFile(const std::filesystem::path& besideProgram,
                                        UserFileKind kind);

} // namespace tarn
