#pragma once

#include "settings/favicon_settings.h"
#include "tarn/notification_target.h"
#include "tarn/unique_fd.h"

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

// The plain-text log of one run, one or two notifications to a line. Whichever thread raises a
// notification, its text reaches the file in one undisturbed write.
class RunLog {
public:
    // Creates the file anew, emptying an old one. A file that cannot be created leaves the log
    // silent: nothing is written and nothing is reported.
    explicit RunLog(const std::filesystem::path& file);

    // Writes what the notification adds to the log; now is its time, and the begin notification
    // copies the settings' summary.
    void Record(const tarn::Notification& notification, std::time_t now,
                const FaviconSettings& settings);

    // Writes a line of its own that tells the user something about the run as a whole.
    void Note(std::string_view text, std::time_t now);

private:
    void Write(std::string_view text);

    std::mutex m_mutex;
    tarn::UniqueFd m_fd;
};
