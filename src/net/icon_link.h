#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of the page's shortcut-icon link: the text after the "=" that follows "href" that
// follows "shortcut icon", from its second character up to the next double quote, lower-cased
// and trimmed of blanks, tabs and double quotes; it may be empty. nullopt when there is no link.
std::optional<std::string> FindIconLinkValue(std::string_view pageText);
