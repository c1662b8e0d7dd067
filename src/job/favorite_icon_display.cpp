#include "job/favorite_icon_display.h"

#include "favorites/write_favorite.h"
#include "job/drawable_image.h"
#include "net/download_favicon.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view NOT_SHOWN = "ファイルマネージャにアイコンを表示できません。"
                                       "表示せずにアイコンを取得します。";

std::string NotShownText(const std::string& reason) {
    return reason + std::string(NOT_SHOWN);
}

} // namespace

FavoriteIconDisplay::FavoriteIconDisplay(const FaviconSettings& settings, std::int32_t output,
                                         const JobServices& services, TellUser tellUser,
                                         ReportWriteFailure reportWriteFailure)
    : m_settings(settings), m_services(services), m_tellUser(std::move(tellUser)),
      m_reportWriteFailure(std::move(reportWriteFailure)) {
    if (output != 0) {
        m_saveFlag = output;
        m_storeFolder = settings.OutputFolderPath();
        m_showing = settings.ShowFileManagerIcon != 0;
        return;
    }
    if (settings.ShowFileManagerIcon == 0) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(services.iconStore, error);
    if (error || !std::filesystem::is_directory(services.iconStore, error)) {
        // Storing into a folder that cannot be made would fail every download.
        ReportNotShown(NotShownText("アイコンの保存先フォルダ（" + services.iconStore.string() +
                                    "）を作成できないため、"));
        return;
    }
    m_saveFlag = 1;
    m_storeFolder = services.iconStore.string() + "/";
    m_showing = true;
}

void FavoriteIconDisplay::Show(Favorite& favorite, const std::string& iconUrl,
                               const std::atomic<bool>* abort) {
    if (m_saveFlag == 0) {
        return;
    }
    const std::optional<std::string> storedPath = StoredIconPath(m_storeFolder, iconUrl);
    if (!storedPath) {
        return;
    }
    std::error_code error;
    const std::filesystem::path storedIcon = std::filesystem::absolute(*storedPath, error);
    if (error || !HoldsDrawableImage(storedIcon)) {
        return;
    }
    if (favorite.kind == FavoriteKind::LinkFile && m_settings.SaveFaviconURL != 0 &&
        !WriteLinkFileIcon(favorite, storedIcon.string())) {
        m_reportWriteFailure(favorite.path, errno);
    }
    // Once the user has been told that the icons will not be shown, the store is asked no more:
    // a frozen one would cost its whole time limit again for every favorite.
    if (!m_showing || m_bNotShownReported ||
        m_services.setCustomIcon(favorite.path, storedIcon, abort)) {
        return;
    }
    // An aborted call or a favorite removed meanwhile says nothing of the store.
    if ((abort == nullptr || !*abort) && std::filesystem::exists(favorite.path, error)) {
        ReportNotShown(NotShownText("デスクトップのメタデータサービスに接続できないため、"));
    }
}

void FavoriteIconDisplay::ReportNotShown(const std::string& text) {
    if (!m_bNotShownReported.exchange(true)) {
        m_tellUser(text);
    }
}
