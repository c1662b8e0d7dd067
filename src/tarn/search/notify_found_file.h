#pragma once

#include <cstdint>

namespace tarn {

class NFolderEnumerator;

// Notification codes of a file search.
inline constexpr std::uint32_t FIND_NOTIFY_BEGIN = 0xFF0000;
inline constexpr std::uint32_t FIND_NOTIFY_END = 0xFF0001;
inline constexpr std::uint32_t FIND_NOTIFY_FOUND = 0xFF0002;
inline constexpr std::uint32_t FIND_NOTIFY_ENTER_FOLDER = 0xFF0003;

// The data of FIND_NOTIFY_FOUND and FIND_NOTIFY_ENTER_FOLDER.
class NNotifyFoundFile {
public:
    NNotifyFoundFile() = default;
    virtual ~NNotifyFoundFile() = default;
    NNotifyFoundFile(const NNotifyFoundFile&) = default;
    NNotifyFoundFile& operator=(const NNotifyFoundFile&) = default;

    // Positioned on the entry just matched, or on the folder about to be entered.
    const NFolderEnumerator* finder = nullptr;
    // A sink sets it to end the search.
    bool stop = false;
};

} // namespace tarn
