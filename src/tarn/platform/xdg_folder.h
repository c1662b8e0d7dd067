#pragma once

#include <string>
#include <string_view>

namespace tarn {

// The user's home folder: $HOME, else the password database's entry, else "/".
std::string HomeFolder();

// A base folder of the user's own files: the variable's value (for example $XDG_CONFIG_HOME),
// or the fallback under the home folder (".config") when the variable is missing or relative.
std::string XdgBaseFolder(const char* variable, std::string_view fallbackUnderHome);

// The name of the program's own folders in those base folders, and of its private lock folder.
inline constexpr std::string_view PROGRAM_FOLDER_NAME = "qelvari";

// The program's own folder in a base folder, such as ~/.cache/qelvari; not made here.
std::string ProgramXdgFolder(const char* variable, std::string_view fallbackUnderHome);

} // namespace tarn
