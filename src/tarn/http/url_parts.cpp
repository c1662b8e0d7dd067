#include "tarn/http/url_parts.h"

#include <charconv>
#include <curl/curl.h>
#include <memory>

namespace tarn {

namespace {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> GetPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* raw = nullptr;
    const CURLUcode result = curl_url_get(url, part, &raw, flags);
    const std::unique_ptr<char, CurlTextDeleter> text(raw);
    if (result != CURLUE_OK || !text) {
        return std::nullopt;
    }
    return std::string(text.get());
}

} // namespace

std::optional<UrlParts> ParseUrl(const std::string& url) {
    const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    // Encoding spaces and non-ASCII bytes on the way in makes the parts match the request that
    // is sent, so a link value copied raw out of a page still makes a valid request.
    constexpr unsigned int flags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE | CURLU_URLENCODE;
    // The parser reads up to the first zero byte; what follows it would ride along unseen.
    if (!parsed || url.find('\0') != std::string::npos ||
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK ||
        curl_url_set(parsed.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto whole = GetPart(parsed.get(), CURLUPART_URL);
    auto scheme = GetPart(parsed.get(), CURLUPART_SCHEME);
    auto host = GetPart(parsed.get(), CURLUPART_HOST);
    auto port = GetPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = GetPart(parsed.get(), CURLUPART_PATH);
    if (!whole || !scheme || !host || !port || !path) {
        return std::nullopt;
    }
    UrlParts parts{std::move(*whole), std::move(*scheme), std::move(*host), 0, std::move(*path)};
    const char* portEnd = port->data() + port->size();
    if (std::from_chars(port->data(), portEnd, parts.port).ptr != portEnd) {
        return std::nullopt;
    }
    if (auto query = GetPart(parsed.get(), CURLUPART_QUERY)) {
        parts.object += "?" + *query;
    }
    return parts;
}

} // namespace tarn
