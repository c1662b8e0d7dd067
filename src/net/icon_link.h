#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a <link> names the icon it points at.
enum class IconRel {
    ShortcutIcon, // "shortcut icon", the form pages have used longest
    Icon,         // any other rel that holds the token "icon"
    TouchIcon,    // "apple-touch-icon" or "apple-touch-icon-precomposed"
};

// One icon the page's head declares, values as written (character references decoded,
// surrounding blanks dropped, case kept).
struct IconLink {
    IconRel rel;
    std::string href; // empty when the tag has none
    std::string sizes;
    std::string type;
};

// What the page's head says about its icon.
struct IconLinks {
    // Every <link> that declares an icon, in page order.
    std::vector<IconLink> icons;
    // The href of the first <base> that has one: the page's links are relative to it.
    std::optional<std::string> base;
};

IconLinks FindIconLinks(std::string_view pageText);
