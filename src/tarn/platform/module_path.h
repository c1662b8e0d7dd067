#pragma once

#include <string>
#include <string_view>

namespace tarn {

// Full path of the running executable.
std::string GetModulePath();

// The path with the extension of its file name replaced; a file name without "." gets the
// extension appended. A "." in a folder name is never taken for the extension.
std::string ReplaceFileExtension(std::string_view path, std::string_view extension);

// The executable's path with another extension: the settings file (".ini") and the log (".log").
std::string GetModulePathWithExtension(std::string_view extension);

// The executable's file name without its extension: the caption of every message box.
std::string GetModuleTitle();

} // namespace tarn
