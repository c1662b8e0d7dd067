#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The UTF-8 text of UTF-16 little-endian bytes (no byte-order mark); nullopt when they are not
// UTF-16: an odd length or a surrogate without its partner.
std::optional<std::string> Utf16LeToUtf8(std::string_view bytes);

// The UTF-16 little-endian bytes of UTF-8 text; nullopt when it is not UTF-8.
std::optional<std::string> Utf8ToUtf16Le(std::string_view text);

} // namespace tarn
