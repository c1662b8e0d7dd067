#pragma once

#include <string>
#include <string_view>

// An attribute value as the browser reads it: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and
// numeric references ("&#38;", "&#x26;") become their characters. A numeric reference beyond
// ASCII is decoded in UTF-8 text only; anything else stays as written.
std::string DecodeCharacterReferences(std::string_view value);
