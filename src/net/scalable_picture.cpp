/*
 * Decides whether a response is an SVG picture: a content type of image/svg+xml suffices;
 * otherwise the body's start, past a UTF-8 byte order mark, blanks and any run of XML
 * declarations, comments and document types, must open with an svg element.
 */
#include "net/scalable_picture.h"

#include "tarn/text/multibyte_text.h"
#include "tarn/text/trim.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view XML_BLANKS = " \t\r\n";

// Drops what may stand before the first element: the text up to the end of the construct
// that begins at the start, when it does.
bool SkipConstruct(std::string_view& text, std::string_view open, std::string_view close) {
    if (!text.starts_with(open)) {
        return false;
    }
    const std::size_t end = text.find(close, open.size());
    // An unclosed construct empties the text, so the check then fails.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + close.size());
    return true;
}

} // namespace

bool IsScalablePicture(std::string_view bodyStart, std::string_view contentType) {
    const std::string type =
        tarn::ToLowerAscii(tarn::Trim(contentType.substr(0, contentType.find(';')), XML_BLANKS));
    if (type == "image/svg+xml") {
        return true;
    }
    std::string_view text = bodyStart;
    if (text.starts_with(BYTE_ORDER_MARK)) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    for (;;) {
        const std::size_t start = text.find_first_not_of(XML_BLANKS);
        text = start == std::string_view::npos ? std::string_view() : text.substr(start);
        // Comments are tried before "<!" so that one holding ">" is skipped whole, up to "-->".
        if (!SkipConstruct(text, "<?", "?>") && !SkipConstruct(text, "<!--", "-->") &&
            !SkipConstruct(text, "<!", ">")) {
            break;
        }
    }
    // The name must end after "svg": "<svg width=1>" passes, while "<svgx>" and a bare "<svg" do
    // not.
    if (!text.starts_with("<svg") || text.size() == 4) {
        return false;
    }
    const char after = text[4];
    return after == '>' || after == '/' || XML_BLANKS.find(after) != std::string_view::npos;
}
