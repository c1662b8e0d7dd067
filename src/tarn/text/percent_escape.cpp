/*
 * Copies text byte by byte, replacing each byte the escapes callback selects with a percent sign
 * and two upper-case hex digits, high nibble first: byte 0x2F becomes "%2F".
 */
#include "tarn/text/percent_escape.h"

namespace tarn {

std::string PercentEscapeBytes(std::string_view text, bool (*escapes)(unsigned char byte)) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (!escapes(byte)) {
            escaped.push_back(character);
            continue;
        }
        escaped.push_back('%');
        escaped.push_back(HEX_DIGITS[byte >> 4]);
        escaped.push_back(HEX_DIGITS[byte & 0x0F]);
    }
    return escaped;
}

} // namespace tarn
