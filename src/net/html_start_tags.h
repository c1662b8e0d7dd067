#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One start tag of a page, its attributes in the order written: names lower-cased, values cut
// from the original text with their character references decoded.
struct HtmlStartTag {
    std::vector<std::pair<std::string, std::string>> attributes;

    // The first attribute of the name (lower case); a browser ignores the repeats.
    std::optional<std::string> Attribute(std::string_view name) const;
};

// Every start tag of the given name (lower case) that is complete in the text, in page order.
// A value in double quotes ends at the next double quote, one in single quotes at the next
// single quote, an unquoted one at white space or ">"; blanks may stand around "=".
std::vector<HtmlStartTag> FindStartTags(std::string_view text, std::string_view name);
