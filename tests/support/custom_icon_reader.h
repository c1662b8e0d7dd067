#pragma once

#include <filesystem>
#include <string>

namespace test {

// The file's custom icon as the file manager reads it from the desktop's metadata store: a
// file:// URI, or empty when none is set.
std::string ReadCustomIcon(const std::filesystem::path& file);

// The local path of a file:// URI; empty for anything else.
std::filesystem::path PathOfUri(const std::string& uri);

} // namespace test
