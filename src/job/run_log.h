#pragma once

#include "settings/favicon_settings.h"
#include "tarn/platform/unique_fd.h"
#include "tarn/thread/notification_target.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The plain-text log of one run. An item line is opened by one notification and closed by the
// next one of the same thread, and only then written whole, so that the lines of several workers
// never mix and each item's duration is its own. URLs are written with their control characters
// percent-encoded, so that one event is always one line.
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

    struct OpenItem {
        std::string text;
        std::time_t clock;
    };

    std::mutex m_mutex;
    tarn::UniqueFd m_fd;
    // The item each worker has opened and not yet closed, with the time it was opened.
    std::map<std::thread::id, OpenItem> m_openItems;
};
