#pragma once

#include "tarn/text/code_page.h"

#include <string_view>

namespace tarn {

// Whether a file name matches a pattern: "*" stands for any run of characters, "?" for one
// character, ASCII letters match without regard to case, and a closing ".*" also matches a name
// without any extension, so that "*.*" matches every name.
bool MatchesWildcard(std::string_view name, std::string_view pattern,
                     CodePage codePage = ActiveCodePage());

} // namespace tarn
