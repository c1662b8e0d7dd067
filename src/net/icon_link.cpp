#include "net/icon_link.h"

#include "net/html_start_tags.h"
#include "tarn/text/multibyte_text.h"
#include "tarn/text/trim.h"

namespace {

constexpr std::string_view ICON_REL = "shortcut icon";
// A URL parser drops these around a link's value.
constexpr std::string_view BLANKS = " \t\n\r\f";

std::string Href(const HtmlStartTag& tag) {
    return std::string(tarn::Trim(tag.Attribute("href").value_or(""), BLANKS));
}

} // namespace

IconLinks FindIconLinks(std::string_view pageText) {
    IconLinks links;
    for (const HtmlStartTag& tag : FindStartTags(pageText, "link")) {
        const std::string rel = tarn::ToLowerAscii(tag.Attribute("rel").value_or(""));
        if (tarn::FindText(rel, ICON_REL) != std::string::npos) {
            links.icon = Href(tag);
            break;
        }
    }
    for (const HtmlStartTag& tag : FindStartTags(pageText, "base")) {
        if (tag.Attribute("href")) {
            links.base = Href(tag);
            break;
        }
    }
    return links;
}
