#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace tarn {

// Appends to target the non-empty pieces of text between any of the delimiter bytes. The
// delimiters are ASCII characters that are never the trail byte of a double-byte character.
void SplitTokens(std::string_view text, std::string_view delimiters,
                 std::deque<std::string>& target);

} // namespace tarn
