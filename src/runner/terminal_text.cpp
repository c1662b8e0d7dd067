/*
 * Works on UTF-8 text one character at a time: DecodeUtf8 gives a code point and its byte length,
 * and the three public functions walk the text with it to count columns, cut at a column limit, or
 * percent-escape control characters. Code points in the listed East Asian ranges take two columns,
 * everything else one, controls included. A cut or an escape never splits a multi-byte character.
 */
#include "runner/terminal_text.h"

#include "tarn/text/percent_escape.h"

#include <cstdint>

namespace {

struct Decoded {
    std::uint32_t codePoint;
    std::size_t length;
};

Decoded DecodeUtf8(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // The length comes from the lead byte alone; a byte below 0xC0, continuation bytes included,
    // is a character of its own.
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut short by the end of the text is taken as one character whose value is the
    // lead byte.
    if (pos + length > text.size()) {
        return {lead, 1};
    }
    // The mask keeps the lead's payload bits: for a three-byte lead 0x7F >> 3 is 0x0F, four bits,
    // and each following byte then adds six.
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3Fu);
    }
    return {codePoint, length};
}

bool IsWideCodePoint(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsControl(std::uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::size_t Columns(std::uint32_t codePoint) {
    return IsWideCodePoint(codePoint) ? 2u : 1u;
}

} // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = DecodeUtf8(text, pos);
        width += Columns(decoded.codePoint);
        pos += decoded.length;
    }
    return width;
}

std::string FitToColumns(std::string_view text, std::size_t columns) {
    std::size_t width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Decoded decoded = DecodeUtf8(text, pos);
        const std::size_t charWidth = Columns(decoded.codePoint);
        // Stops before a character that would pass the limit, so a wide character is never half
        // shown; a limit of 0 gives an empty string.
        if (width + charWidth > columns) {
            break;
        }
        width += charWidth;
        pos += decoded.length;
    }
    return std::string(text.substr(0, pos));
}

std::string EscapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = DecodeUtf8(text, pos);
        const std::string_view character = text.substr(pos, decoded.length);
        // Escapes the whole character byte by byte: ESC becomes "%1B", and a two-byte C1 control
        // becomes two escapes.
        escaped += IsControl(decoded.codePoint)
                       ? tarn::PercentEscapeBytes(character, [](unsigned char) { return true; })
                       : std::string(character);
        pos += decoded.length;
    }
    return escaped;
}
