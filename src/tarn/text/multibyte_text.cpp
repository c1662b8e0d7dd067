/*
 * Byte-string helpers that step through text one character at a time with CharLength, so a trail
 * byte of a double-byte character is never taken for an ASCII one. Each public function walks from
 * position 0, because a character boundary cannot be found by starting from an arbitrary byte.
 */
#include "tarn/text/multibyte_text.h"

#include "tarn/text/ascii_case.h"

#include <cstdint>

namespace tarn {

namespace {

// Folds only characters of length one, so both bytes of a double-byte character stay unchanged
// even when a trail byte equals an ASCII letter.
template <typename Fold>
std::string FoldAscii(std::string_view text, CodePage codePage, Fold fold) {
    std::string result(text);
    for (std::size_t pos = 0; pos < result.size();) {
        const std::size_t length = CharLength(result, pos, codePage);
        if (length == 1) {
            result[pos] = fold(result[pos]);
        }
        pos += length;
    }
    return result;
}

// Packs the character's bytes big-endian into one number: bytes 0x82 0xA0 give 0x82A0.
std::uint32_t CharValue(std::string_view text, std::size_t pos, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value = (value << 8) | static_cast<unsigned char>(text[pos + i]);
    }
    return value;
}

} // namespace

void AppendSeparatorIfMissing(std::string& text, char separator, CodePage codePage) {
    std::size_t lastLength = 0;
    // Leaves lastLength as the length of the final character. For empty text it stays 0, which
    // short-circuits before back() and appends the separator.
    for (std::size_t pos = 0; pos < text.size(); pos += lastLength) {
        lastLength = CharLength(text, pos, codePage);
    }
    if (lastLength != 1 || text.back() != separator) {
        text.push_back(separator);
    }
}

void TruncateAtCharBoundary(std::string& text, std::size_t maxBytes, CodePage codePage) {
    if (text.size() <= maxBytes) {
        return;
    }
    std::size_t end = 0;
    // Keeps whole characters while they end within maxBytes: with maxBytes 3 and a two-byte
    // character at bytes 2 and 3, end stops at 2.
    while (end < text.size()) {
        const std::size_t next = end + CharLength(text, end, codePage);
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    text.resize(end);
}

std::string ToUpperAscii(std::string_view text, CodePage codePage) {
    return FoldAscii(text, codePage, UpperAscii);
}

std::string ToLowerAscii(std::string_view text, CodePage codePage) {
    return FoldAscii(text, codePage, LowerAscii);
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from,
                     CodePage codePage) {
    if (needle.empty()) {
        return from <= text.size() ? from : std::string_view::npos;
    }
    std::size_t pos = 0;
    // Advances to the first boundary at or after from; a from that lies inside a character moves
    // past that character.
    while (pos < from && pos < text.size()) {
        pos += CharLength(text, pos, codePage);
    }
    for (; pos < text.size(); pos += CharLength(text, pos, codePage)) {
        if (text.compare(pos, needle.size(), needle) == 0) {
            return pos;
        }
    }
    return std::string_view::npos;
}

int CompareMultibyte(std::string_view a, std::string_view b, CodePage codePage) {
    std::size_t posA = 0;
    std::size_t posB = 0;
    while (posA < a.size() && posB < b.size()) {
        const std::size_t lengthA = CharLength(a, posA, codePage);
        const std::size_t lengthB = CharLength(b, posB, codePage);
        const std::uint32_t valueA = CharValue(a, posA, lengthA);
        const std::uint32_t valueB = CharValue(b, posB, lengthB);
        if (valueA != valueB) {
            return valueA < valueB ? -1 : 1;
        }
        posA += lengthA;
        posB += lengthB;
    }
    if (posA < a.size()) {
        return 1;
    }
    return posB < b.size() ? -1 : 0;
}

} // namespace tarn
