#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarn {

// A URL split into what an HTTP request needs of it.
struct UrlParts {
    // The whole URL as it goes on the wire: spaces and bytes outside ASCII percent-encoded, dot
    // segments resolved, any fragment dropped.
    std::string url;
    std::string scheme; // lower case
    std::string host;   // without the port
    std::uint16_t port = 0;
    std::string object; // the path with its query

    bool IsHttpOrHttps() const { return scheme == "http" || scheme == "https"; }
};

// Splits an absolute URL of any scheme; nullopt for text that is not one.
std::optional<UrlParts> ParseUrl(const std::string& url);

} // namespace tarn
