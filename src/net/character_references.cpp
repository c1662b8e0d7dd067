/*
 * Decodes HTML character references in an attribute value. It scans for each '&' and takes the
 * text up to the next ';' as a named or numeric reference. It appends either the decoded
 * characters or the '&' unchanged. Named references become single ASCII bytes; numeric ones are
 * validated and encoded as UTF-8, but above ASCII only when the active code page is UTF-8.
 */
#include "net/character_references.h"

#include "tarn/text/code_page.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

constexpr std::pair<std::string_view, char> NAMED_REFERENCES[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// Standard UTF-8 layout for code points already checked by Decode: U+00E9 becomes C3 A9.
std::string EncodeUtf8(std::uint32_t codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (codePoint >> 6));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codePoint >> 12));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (codePoint >> 18));
        bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// The text a reference name (between "&" and ";") stands for, if it is one that is decoded.
std::optional<std::string> Decode(std::string_view name) {
    for (const auto& [reference, character] : NAMED_REFERENCES) {
        if (name == reference) {
            return std::string(1, character);
        }
    }
    if (!name.starts_with('#') || name.size() < 2) {
        return std::nullopt;
    }
    // "&#x26;" reads the digits "26" in base 16, and "&#38;" reads "38" in base 10.
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t codePoint = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hex ? 16 : 10);
    // from_chars leaves codePoint at 0 when it fails, so the checks below reject such a reference
    // either way. A trailing non-digit, as in "&#12a;", leaves end short of the digits' end.
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        codePoint == 0 || codePoint > 0x10FFFF || surrogate) {
        return std::nullopt;
    }
    // In a double-byte code page the UTF-8 bytes would be misread, so such a reference stays as
    // written.
    if (codePoint >= 0x80 && tarn::ActiveCodePage() != tarn::CodePage::Utf8) {
        return std::nullopt;
    }
    return EncodeUtf8(codePoint);
}

} // namespace

std::string DecodeCharacterReferences(std::string_view value) {
    std::string decoded;
    // "&" and ";" are never trail bytes of a double-byte character.
    for (std::size_t pos = 0; pos < value.size();) {
        const std::size_t amp = value.find('&', pos);
        // When amp is npos, amp - pos wraps to a huge count and substr takes the rest of the
        // value.
        decoded.append(value.substr(pos, amp - pos));
        if (amp == std::string_view::npos) {
            break;
        }
        const std::size_t semicolon = value.find(';', amp);
        const std::optional<std::string> character =
            semicolon == std::string_view::npos
                ? std::nullopt
                : Decode(value.substr(amp + 1, semicolon - amp - 1));
        if (character) {
            decoded.append(*character);
            pos = semicolon + 1;
        } else {
            decoded += '&';
            // Resuming just after the '&' keeps a later reference in the skipped span decodable:
            // in "&&amp;", the first '&' stays and "&amp;" still becomes '&'.
            pos = amp + 1;
        }
    }
    return decoded;
}
