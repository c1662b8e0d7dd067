#include "net/icon_link.h"

#include "net/html_start_tags.h"
#include "tarn/text/multibyte_text.h"
#include "tarn/text/split_tokens.h"
#include "tarn/text/trim.h"

#include <algorithm>
#include <deque>

namespace {

// A URL parser drops these around a link's value, and they separate the tokens of a rel.
constexpr std::string_view BLANKS = " \t\n\r\f";

std::string Value(const HtmlStartTag& tag, std::string_view name) {
    return std::string(tarn::Trim(tag.Attribute(name).value_or(""), BLANKS));
}

std::optional<IconRel> ReadRel(const HtmlStartTag& tag) {
    const std::string rel = tarn::ToLowerAscii(tag.Attribute("rel").value_or(""));
    std::deque<std::string> tokens;
    tarn::SplitTokens(rel, BLANKS, tokens);
    const auto holds = [&](std::string_view token) {
        return std::ranges::find(tokens, token) != tokens.end();
    };
    // The text "shortcut icon" anywhere in the rel is what pages have long been read by, so it
    // keeps its first place; "icon shortcut" names the same link.
    if (tarn::FindText(rel, "shortcut icon") != std::string::npos ||
        (tokens.size() == 2 && holds("shortcut") && holds("icon"))) {
        return IconRel::ShortcutIcon;
    }
    if (holds("icon")) {
        return IconRel::Icon;
    }
    if (holds("apple-touch-icon") || holds("apple-touch-icon-precomposed")) {
        return IconRel::TouchIcon;
    }
    return std::nullopt;
}

} // namespace

IconLinks FindIconLinks(std::string_view pageText) {
    IconLinks links;
    for (const HtmlStartTag& tag : FindStartTags(pageText, "link")) {
        if (const std::optional<IconRel> rel = ReadRel(tag)) {
            links.icons.push_back(
                {*rel, Value(tag, "href"), Value(tag, "sizes"), Value(tag, "type")});
        }
    }
    for (const HtmlStartTag& tag : FindStartTags(pageText, "base")) {
        if (tag.Attribute("href")) {
            links.base = Value(tag, "href");
            break;
        }
    }
    return links;
}
