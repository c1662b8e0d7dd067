#include "job/run_log.h"

#include "job/favicon_messages.h"
#include "job/log_time_format.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view LINE_END = "\r\n";

// Both clocks serve the whole program, not one run: the start of the last logged run, and the
// opening of the last item line by any worker.
std::atomic<std::time_t> startClock{0};
std::atomic<std::time_t> itemClock{0};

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

std::string StatusText(const tarn::Notification& notification, std::time_t now) {
    switch (notification.wParam) {
    case STATUS_COLLECT_BEGIN:
        return PhaseLine("お気に入りの取得を開始しました", now);
    case STATUS_COLLECT_END:
        return PhaseLine("お気に入りの取得を完了しました", now);
    case STATUS_ICONS_BEGIN:
        return PhaseLine("お気に入りアイコンの取得を開始しました", now);
    case STATUS_ICONS_END:
        return PhaseLine("お気に入りアイコンの取得を完了しました", now);
    case STATUS_ANALYZE_BEGIN:
        itemClock = now;
        return "FavURL: " + notification.text + " -> ";
    case STATUS_ANALYZE_END:
        return Line(AnalysisLabel(notification.lParam) + FormatItemDuration(itemClock, now));
    default:
        return "";
    }
}

std::string ItemText(const tarn::Notification& notification, std::time_t now) {
    switch (notification.wParam) {
    case ITEM_DOWNLOAD_BEGIN:
        itemClock = now;
        return "IconURL: " + notification.text + " -> ";
    case ITEM_DOWNLOAD_END:
        return Line((notification.lParam != 0 ? "Download" : "NotFound") +
                    FormatItemDuration(itemClock, now));
    default:
        return "";
    }
}

} // namespace

RunLog::RunLog(const std::filesystem::path& file)
    : m_fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}

void RunLog::Record(const tarn::Notification& notification, std::time_t now,
                    const FaviconSettings& settings) {
    std::lock_guard lock(m_mutex);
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
        Write(StatusText(notification, now));
        break;
    case WM_FAVICON_ITEM:
        Write(ItemText(notification, now));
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
    while (m_fd && !text.empty()) {
        const ssize_t written = ::write(m_fd.Get(), text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}
