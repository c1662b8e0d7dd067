#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the page's head says about its icon, values as written (character references decoded,
// surrounding blanks dropped, case kept).
struct IconLinks {
    // The href of the first <link> whose rel holds "shortcut icon" in any case; empty when that
    // tag has none. nullopt when there is no such link.
    std::optional<std::string> icon;
    // The href of the first <base> that has one: the page's links are relative to it.
    std::optional<std::string> base;
};

IconLinks FindIconLinks(std::string_view pageText);
