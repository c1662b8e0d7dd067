#pragma once

#include "tarn/text/code_page.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// Appends the separator unless the text already ends with it. A text ending in a double-byte
// character always gets one: that character's trail byte may equal the separator (0x5C in
// Shift-JIS) without being one.
void AppendSeparatorIfMissing(std::string& text, char separator,
                              CodePage codePage = ActiveCodePage());

// Cuts the text to at most maxBytes bytes, dropping a character that would not fit whole.
void TruncateAtCharBoundary(std::string& text, std::size_t maxBytes,
                            CodePage codePage = ActiveCodePage());

// Case folding of the ASCII letters only; bytes of multibyte characters are never touched.
std::string ToUpperAscii(std::string_view text, CodePage codePage = ActiveCodePage());
std::string ToLowerAscii(std::string_view text, CodePage codePage = ActiveCodePage());

// Position of the first occurrence of needle at or after from that starts on a character
// boundary, or npos. A match is never started on the trail byte of a double-byte character.
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0,
                     CodePage codePage = ActiveCodePage());

// Orders texts character by character, a multibyte character weighing as its bytes read as one
// big-endian number; case-sensitive. Negative, zero or positive like strcmp.
int CompareMultibyte(std::string_view a, std::string_view b, CodePage codePage = ActiveCodePage());

// Strict weak order over CompareMultibyte, usable as a set or map comparator.
struct MultibyteLess {
    bool operator()(std::string_view a, std::string_view b) const {
        return CompareMultibyte(a, b) < 0;
    }
};

} // namespace tarn
