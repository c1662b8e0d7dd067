#pragma once

#include <string>
#include <string_view>

namespace tarn {

// The text with every byte that the rule picks written as "%XX", in upper-case hex digits.
std::string PercentEscapeBytes(std::string_view text, bool (*escapes)(unsigned char byte));

} // namespace tarn
