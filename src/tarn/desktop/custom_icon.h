#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>

namespace tarn {

// A healthy metadata service answers in milliseconds, and even the first call of a session,
// which starts the service, in well under a second; a service that has not answered by then is
// frozen, and waiting longer would only add its wait to every favorite's.
inline constexpr std::chrono::seconds CUSTOM_ICON_TIME_LIMIT{5};

// Asks the desktop's metadata store to show the file with the icon (an absolute path), as GNOME
// Files, Caja and Nemo do. False when the store cannot be reached (no session bus, no metadata
// service, a file system that keeps no metadata), has not answered within the time limit, or the
// file is gone; false soon after abort, when given, is raised.
bool SetCustomIcon(const std::filesystem::path& file, const std::filesystem::path& icon,
                   const std::atomic<bool>* abort = nullptr);

} // namespace tarn
