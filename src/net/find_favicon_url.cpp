#include "net/find_favicon_url.h"

#include "net/icon_link.h"
#include "net/page_head.h"
#include "tarn/http/url_parts.h"
#include "tarn/http/url_reference.h"

namespace {

// Taken relative to the page, it names the file in the page's own directory.
constexpr std::string_view GUESSED_NAME = "favicon.ico";

int FindIconUrl(const std::string& pageUrl, std::string& iconUrl, const std::atomic<bool>* abort) {
    const std::optional<tarn::UrlParts> parts = tarn::ParseUrl(pageUrl);
    if (!parts || !parts->IsHttpOrHttps()) {
        return ICON_URL_NONE;
    }
    std::string finalUrl = parts->url;
    const std::optional<std::string> pageText = ReadPageHead(pageUrl, {abort, &finalUrl});
    if (!pageText) {
        return ICON_URL_NONE;
    }
    // Links are relative to where the page came from after its redirects, or to its base.
    const IconLinks links = FindIconLinks(*pageText);
    std::string base = finalUrl;
    if (links.base && !links.base->empty()) {
        base = tarn::ResolveUrlReference(finalUrl, *links.base).value_or(finalUrl);
    }
    if (links.icon && !links.icon->empty()) {
        std::optional<std::string> icon = tarn::ResolveUrlReference(base, *links.icon);
        if (icon && icon->size() <= ICON_URL_MAX_LENGTH) {
            iconUrl = std::move(*icon);
            return ICON_URL_FOUND;
        }
    }
    iconUrl = tarn::ResolveUrlReference(finalUrl, GUESSED_NAME).value_or(finalUrl);
    return ICON_URL_GUESSED;
}

} // namespace

int FindFaviconUrl(const std::string& pageUrl, std::string& iconUrl,
                   const std::atomic<bool>* abort) {
    try {
        std::string found;
        const int result = FindIconUrl(pageUrl, found, abort);
        if (result != ICON_URL_NONE) {
            iconUrl = std::move(found);
        }
        return result;
    } catch (...) {
        return ICON_URL_NONE;
    }
}
