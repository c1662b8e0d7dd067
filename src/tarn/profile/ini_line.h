#pragma once

#include <cstddef>
#include <string_view>

namespace tarn {

enum class IniLineKind { Other, Section, Key };

// One line of an INI-like text (settings, shortcuts, desktop entries), without its line end.
// Blank lines and comments (";" or "#") are Other; a byte-order mark before the first line is
// not part of it.
struct IniLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0; // start of the following line
    IniLineKind kind = IniLineKind::Other;
    std::string_view name;      // a section's name inside its brackets, or a key's, without blanks
    std::size_t valueBegin = 0; // for keys: just after the "="

    // A key's value as written, blanks included.
    std::string_view RawValue(std::string_view text) const {
        return text.substr(valueBegin, end - valueBegin);
    }
};

// The line of text that starts at begin.
IniLine ReadIniLine(std::string_view text, std::size_t begin);

} // namespace tarn
