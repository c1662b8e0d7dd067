#include "job/run_log.h"

#include "job/favicon_messages.h"
#include "job/log_time_format.h"
#include "tarn/platform/regular_file.h"
#include "tarn/platform/write_all.h"
#include "tarn/text/percent_escape.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view LINE_END = "\r\n";

// The start of the last logged run serves the whole program, not one run.
std::atomic<std::time_t> startClock{0};

std::string Line(std::string_view text) {
    return std::string(text) + std::string(LINE_END);
}

std::string PhaseLine(std::string_view text, std::time_t now) {
    return Line(std::string(text) + "[" + FormatLogTime(now) + "]");
}

std::string Header(std::time_t now, const FaviconSettings& settings) {
    std::vector<std::string> summary;
    settings.BuildSettingsSummary(summary);
    std::string text = Line("# 処理開始しました [" + FormatLogTime(now) + "]") +
                       Line("#  以下の設定にて検索・取得します") + Line("#---ここから---");
    for (const std::string& line : summary) {
        text += Line(line);
    }
    return text + Line("#---ここまで---");
}

std::string AnalysisLabel(std::intptr_t result) {
    switch (result) {
    case 2:
        return "Found!!";
    case 3:
        return "Guess";
    case 0:
        return "Favicon URL Not Exist";
    default:
        return "";
    }
}

// A URL from a page or a shortcut is outside text: a line break in it would forge log lines.
std::string Escaped(std::string_view url) {
    return tarn::PercentEscapeBytes(url,
                                    [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; });
}

std::string PhaseText(const tarn::Notification& notification, std::time_t now) {
    switch (notification.wParam) {
    case STATUS_COLLECT_BEGIN:
        return PhaseLine("お気に入りの取得を開始しました", now);
    case STATUS_COLLECT_END:
        return PhaseLine("お気に入りの取得を完了しました", now);
    case STATUS_ICONS_BEGIN:
        return PhaseLine("お気に入りアイコンの取得を開始しました", now);
    case STATUS_ICONS_END:
        return PhaseLine("お気に入りアイコンの取得を完了しました", now);
    default:
        return "";
    }
}

// The opening half of an item line, or empty when the notification opens none.
std::string ItemOpening(const tarn::Notification& notification) {
    if (notification.message == WM_FAVICON_STATUS && notification.wParam == STATUS_ANALYZE_BEGIN) {
        return "FavURL: " + Escaped(notification.text) + " -> ";
    }
    if (notification.message == WM_FAVICON_ITEM && notification.wParam == ITEM_DOWNLOAD_BEGIN) {
        return "IconURL: " + Escaped(notification.text) + " -> ";
    }
    return "";
}

// The result that closes an item line, or nullopt when the notification closes none.
std::optional<std::string> ItemResult(const tarn::Notification& notification) {
    if (notification.message == WM_FAVICON_STATUS && notification.wParam == STATUS_ANALYZE_END) {
        return AnalysisLabel(notification.lParam);
    }
    if (notification.message == WM_FAVICON_ITEM && notification.wParam == ITEM_DOWNLOAD_END) {
        return notification.lParam != 0 ? "Download" : "NotFound";
    }
    return std::nullopt;
}

} // namespace

RunLog::RunLog(const std::filesystem::path& file)
    // Private: it lists every favorite's address.
    : m_fd(tarn::OpenRegularFile(AT_FDCWD, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {}

void RunLog::Record(const tarn::Notification& notification, std::time_t now,
                    const FaviconSettings& settings) {
    std::lock_guard lock(m_mutex);
    if (std::string opening = ItemOpening(notification); !opening.empty()) {
        m_openItems[std::this_thread::get_id()] = {std::move(opening), now};
        return;
    }
    if (const std::optional<std::string> result = ItemResult(notification)) {
        const auto item = m_openItems.find(std::this_thread::get_id());
        const OpenItem opened = item != m_openItems.end() ? item->second : OpenItem{"", now};
        if (item != m_openItems.end()) {
            m_openItems.erase(item);
        }
        Write(opened.text + Line(*result + FormatItemDuration(opened.clock, now)));
        return;
    }
    const bool workersEnded =
        notification.message == WM_FAVICON_END ||
        (notification.message == WM_FAVICON_STATUS && notification.wParam == STATUS_ICONS_END);
    if (workersEnded) {
        // An item a worker never closed is written as far as it got, as a lone writer would
        // have left it.
        for (const auto& [thread, item] : m_openItems) {
            Write(item.text);
        }
        m_openItems.clear();
    }
    switch (notification.message) {
    case WM_FAVICON_BEGIN:
        startClock = now;
        Write(Header(now, settings));
        break;
    case WM_FAVICON_END:
        Write(Line("# 処理終了しました [" + FormatLogTime(now) + "]" +
                   FormatRunDuration(startClock, now)));
        break;
    case WM_FAVICON_STATUS:
        Write(PhaseText(notification, now));
        break;
    default:
        break;
    }
}

void RunLog::Note(std::string_view text, std::time_t now) {
    std::lock_guard lock(m_mutex);
    Write(PhaseLine(text, now));
}

void RunLog::Write(std::string_view text) {
    if (m_fd) {
        // A log that cannot be written does not stop the run.
        [[maybe_unused]] const bool written = tarn::WriteAll(m_fd.Get(), text);
    }
}
