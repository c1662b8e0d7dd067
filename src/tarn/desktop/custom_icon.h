#pragma once

#include <filesystem>

namespace tarn {

// Asks the desktop's metadata store to show the file with the icon (an absolute path), as GNOME
// Files, Caja and Nemo do. False when the store cannot be reached (no session bus, no metadata
// service, a file system that keeps no metadata) or the file is gone.
bool SetCustomIcon(const std::filesystem::path& file, const std::filesystem::path& icon);

} // namespace tarn
