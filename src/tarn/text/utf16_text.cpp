/*
 * Converts between UTF-16 little-endian bytes and UTF-8 text one code point at a time. Decoding
 * pairs surrogates before AppendUtf8 encodes; encoding reads code points with NextCodePoint before
 * AppendUtf16Le writes one or two units. Either direction returns nullopt at the first invalid
 * unit or sequence instead of substituting a character.
 */
#include "tarn/text/utf16_text.h"

#include <cstdint>

namespace tarn {

namespace {

// Picks 1 to 4 bytes by the code point's range: U+00E9 gives 0xC3 0xA9. The lambda keeps only the
// low eight bits of each value.
void AppendUtf8(std::string& text, char32_t code) {
    const auto byte = [](char32_t bits) {
        return static_cast<char>(static_cast<unsigned char>(bits));
    };
    if (code < 0x80) {
        text += byte(code);
    } else if (code < 0x800) {
        text += byte(0xC0 | (code >> 6));
        text += byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += byte(0xE0 | (code >> 12));
        text += byte(0x80 | ((code >> 6) & 0x3F));
        text += byte(0x80 | (code & 0x3F));
    } else {
        text += byte(0xF0 | (code >> 18));
        text += byte(0x80 | ((code >> 12) & 0x3F));
        text += byte(0x80 | ((code >> 6) & 0x3F));
        text += byte(0x80 | (code & 0x3F));
    }
}

void AppendUtf16Le(std::string& bytes, char16_t unit) {
    // Low byte first, as little-endian requires.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

// The next code point of UTF-8 text at pos, which it advances; nullopt for a malformed, overlong
// or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int following = 0;
    char32_t code = 0;
    // least is the smallest code point that needs this many bytes, so anything below it is
    // overlong: C0 80 decodes to 0 and is refused.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        // Reached by continuation bytes 0x80–0xBF and by leads 0xF8 and above.
        return std::nullopt;
    }
    for (int i = 0; i < following; ++i) {
        if (pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    // Leads 0xF5–0xF7 pass the mask but yield values above 0x10FFFF.
    if (code < least || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
        return std::nullopt;
    }
    return code;
}

} // namespace

std::optional<std::string> Utf16LeToUtf8(std::string_view bytes) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    };
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t code = unitAt(i);
        if (IsLowSurrogate(code)) {
            return std::nullopt;
        }
        if (IsHighSurrogate(code)) {
            // A high surrogate must be followed by a low one in the next unit; a high surrogate in
            // the last unit fails.
            if (i + 2 >= bytes.size() || !IsLowSurrogate(unitAt(i + 2))) {
                return std::nullopt;
            }
            i += 2;
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(i) - 0xDC00);
        }
        AppendUtf8(text, code);
    }
    return text;
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> code = NextCodePoint(text, pos);
        if (!code) {
            return std::nullopt;
        }
        // Code points below 0x10000 take one unit; surrogates never arrive here because
        // NextCodePoint refuses them.
        if (*code < 0x10000) {
            AppendUtf16Le(bytes, static_cast<char16_t>(*code));
        } else {
            // 0x1F600 gives offset 0xF600, which splits into high unit 0xD83D and low unit 0xDE00.
            const char32_t offset = *code - 0x10000;
            AppendUtf16Le(bytes, static_cast<char16_t>(0xD800 + (offset >> 10)));
            AppendUtf16Le(bytes, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return bytes;
}

} // namespace tarn
