#include "net/find_favicon_url.h"

#include "net/icon_link.h"
#include "net/page_head.h"
#include "tarn/multibyte_text.h"
#include "tarn/url_parts.h"

#include <string_view>

namespace {

constexpr std::string_view HTTP_PREFIX = "http://";

// A value that does not start with the prefix is joined to the host root, even when it is
// relative to the page's directory or absolute in another scheme.
std::string MakeAbsolute(const std::string& host, const std::string& value) {
    if (value.starts_with(HTTP_PREFIX)) {
        return value;
    }
    std::string url = std::string(HTTP_PREFIX) + host;
    if (!value.starts_with('/')) {
        tarn::AppendSeparatorIfMissing(url, '/');
    }
    return url + value;
}

std::string GuessIconUrl(const std::string& pageUrl, const std::string& host) {
    // Neither the query nor the fragment belongs to the page's directory, though either may hold
    // a "/". None of the marks searched for here can be the trail byte of a double-byte
    // character, so plain byte searches are safe.
    const std::string page = pageUrl.substr(0, pageUrl.find_first_of("?#"));
    const std::size_t schemeEnd = page.find("://");
    if (schemeEnd != std::string::npos && page.find('/', schemeEnd + 3) != std::string::npos) {
        return page.substr(0, page.rfind('/') + 1) + "favicon.ico";
    }
    return std::string(HTTP_PREFIX) + host + "/favicon.ico";
}

int FindIconUrl(const std::string& pageUrl, std::string& iconUrl) {
    const std::optional<tarn::UrlParts> parts = tarn::ParseUrl(pageUrl);
    if (!parts || !parts->IsHttpOrHttps()) {
        return ICON_URL_NONE;
    }
    const std::optional<std::string> pageText = ReadPageHead(pageUrl);
    if (!pageText) {
        return ICON_URL_NONE;
    }
    if (const std::optional<std::string> value = FindIconLinkValue(*pageText)) {
        if (value->empty()) {
            return ICON_URL_NONE;
        }
        iconUrl = MakeAbsolute(parts->host, *value);
        return ICON_URL_FOUND;
    }
    iconUrl = GuessIconUrl(pageUrl, parts->host);
    return ICON_URL_GUESSED;
}

} // namespace

int FindFaviconUrl(const std::string& pageUrl, std::string& iconUrl) {
    try {
        std::string found;
        const int result = FindIconUrl(pageUrl, found);
        if (result != ICON_URL_NONE) {
            iconUrl = std::move(found);
        }
        return result;
    } catch (...) {
        return ICON_URL_NONE;
    }
}
