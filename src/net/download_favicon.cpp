#include "net/download_favicon.h"

#include "net/scalable_picture.h"
#include "tarn/files/deny_write_file.h"
#include "tarn/http/http_client.h"
#include "tarn/http/url_parts.h"
#include "tarn/text/multibyte_text.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t CONTENT_CHECK_BYTES = 2048;
constexpr std::string_view CONTENT_CHECK_WORDS[] = {"head", "doctype", "title",
                                                    "meta", "body",    "gif"};

// An error page or a redirect notice is no icon, and a GIF picture is not kept as one. An ICO
// file starts with a zero byte, so its examined text is empty and passes. A scalable picture
// passes, although its text may well hold a title.
bool LooksLikePageOrGif(std::string_view firstBlock, const tarn::HttpResponseHead& head) {
    if (IsScalablePicture(firstBlock, head.contentType)) {
        return false;
    }
    std::string_view examined = firstBlock.substr(0, CONTENT_CHECK_BYTES);
    examined = examined.substr(0, examined.find('\0'));
    const std::string text = tarn::ToLowerAscii(examined);
    return std::ranges::any_of(CONTENT_CHECK_WORDS, [&](std::string_view word) {
        return tarn::FindText(text, word) != std::string::npos;
    });
}

// A missing icon's error page is no icon, whatever its body looks like.
bool IsSuccessStatus(long status) {
    return status >= 200 && status < 300;
}

bool Download(const std::string& iconUrl, bool saving, const std::string& outputFolder,
              const std::atomic<bool>* abort, tarn::AddressReach reach) {
    const std::optional<std::string> storedPath = StoredIconPath(outputFolder, iconUrl);
    if (!storedPath) {
        return false;
    }
    const std::string fileName = saving ? *storedPath : std::string();
    tarn::DenyWriteFile file;
    tarn::HttpResponseHead head;
    std::size_t bytesRead = 0;
    const auto acceptBlock = [&](std::string_view block) {
        const bool firstBlock = bytesRead == 0;
        bytesRead += block.size();
        if (bytesRead > ICON_DOWNLOAD_CAP) {
            return false;
        }
        if (firstBlock && (!IsSuccessStatus(head.status) || LooksLikePageOrGif(block, head))) {
            return false;
        }
        if (!saving) {
            return true;
        }
        if (firstBlock && !file.Create(fileName)) {
            return false;
        }
        return file.Write(block);
    };
    // Any stop by the receiver is a failure: a rejected start, the cap or a file error. Only a
    // whole icon takes the place of the one stored before.
    return tarn::HttpGetBlocks(iconUrl, acceptBlock, {abort, nullptr, &head, reach}) ==
               tarn::HttpOutcome::Completed &&
           bytesRead > 0 && (!saving || file.Commit());
}

} // namespace

bool DownloadFavicon(const std::string& iconUrl, std::int32_t saveToFolder,
                     const std::string& outputFolder, const std::atomic<bool>* abort,
                     tarn::AddressReach reach) {
    try {
        return Download(iconUrl, saveToFolder != 0, outputFolder, abort, reach);
    } catch (...) {
        return false;
    }
}

std::optional<std::string> StoredIconPath(const std::string& outputFolder,
                                          const std::string& iconUrl) {
    const std::optional<tarn::UrlParts> parts = tarn::ParseUrl(iconUrl);
    if (!parts || !parts->IsHttpOrHttps()) {
        return std::nullopt;
    }
    return IconFileName(outputFolder, parts->host, parts->object);
}

std::string IconFileName(const std::string& outputFolder, const std::string& host,
                         const std::string& pathWithQuery) {
    std::string fileName = outputFolder;
    if (!fileName.empty()) {
        tarn::AppendSeparatorIfMissing(fileName, '/');
    }
    std::string name = pathWithQuery;
    // "/" is never part of a multibyte character, so every byte of it is a separator.
    std::ranges::replace(name, '/', '.');
    return fileName + host + "@" + name.substr(std::min<std::size_t>(1, name.size()));
}
