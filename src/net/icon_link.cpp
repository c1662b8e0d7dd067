#include "net/icon_link.h"

#include "tarn/multibyte_text.h"
#include "tarn/trim.h"

namespace {

constexpr std::string_view LINK_KEYWORDS[] = {"shortcut icon", "href", "="};
constexpr std::string_view TRIMMED = " \t\"";

} // namespace

std::optional<std::string> FindIconLinkValue(std::string_view pageText) {
    const std::string page = tarn::ToLowerAscii(pageText);
    std::size_t pos = 0;
    for (const std::string_view keyword : LINK_KEYWORDS) {
        const std::size_t found = tarn::FindText(page, keyword, pos);
        if (found == std::string::npos) {
            return std::nullopt;
        }
        pos = found + keyword.size();
    }
    if (pos >= page.size()) {
        return std::nullopt;
    }
    // The character after "=" is taken for the opening quote, whatever it is.
    const std::size_t valueStart = pos + tarn::CharLength(page, pos);
    const std::size_t closingQuote = tarn::FindText(page, "\"", valueStart);
    if (closingQuote == std::string::npos) {
        return std::nullopt;
    }
    return std::string(
        tarn::Trim(std::string_view(page).substr(valueStart, closingQuote - valueStart), TRIMMED));
}
