#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Columns the UTF-8 text takes on a terminal: East Asian wide characters take two.
std::size_t DisplayWidth(std::string_view text);

// The longest start of the text, cut between characters, that fits in the columns.
std::string FitToColumns(std::string_view text, std::size_t columns);

// The text with every control character (C0, DEL and C1, or a stray byte of that value) written
// as "%XX" per byte, as the run log writes them: a favorite's text must not move the cursor, set
// the title or write the clipboard of the terminal that shows it.
std::string EscapeControlCharacters(std::string_view text);
