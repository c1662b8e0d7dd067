#pragma once

#include "tarn/http_client.h"

#include <cstddef>
#include <optional>
#include <string>

// Reading a page gives up after this many bytes: a page whose body start tag never comes, or
// that never ends, must not grow the text or hold a worker without limit.
inline constexpr std::size_t PAGE_READ_CAP = 4 * 1024 * 1024;

// The text of the page up to and including the piece that holds the body start tag (or all of
// it), each piece cut at its first zero byte; nullopt when the page could not be fetched.
std::optional<std::string> ReadPageHead(const std::string& pageUrl,
                                        const tarn::HttpExchangeControl& control = {});
