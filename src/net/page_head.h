#pragma once

#include "tarn/http/http_client.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reading a page gives up after this many bytes: a page whose body start tag never comes, or
// that never ends, must not grow the text or hold a worker without limit.
inline constexpr std::size_t PAGE_READ_CAP = 4 * 1024 * 1024;

// Gathers the page's text piece by piece until the piece that holds the body start tag.
class PageHeadText {
public:
    // Adds the piece up to its first zero byte; false once the body has started or the cap is
    // reached, when no more pieces are wanted.
    bool Take(std::string_view piece);

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    std::size_t m_bytesRead = 0;
};

// The text of the page up to and including the piece that holds the body start tag (or all of
// it), each piece cut at its first zero byte; nullopt when the page could not be fetched.
std::optional<std::string> ReadPageHead(const std::string& pageUrl,
                                        const tarn::HttpExchangeControl& control = {});
