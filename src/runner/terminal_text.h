#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Columns the UTF-8 text takes on a terminal: East Asian wide characters take two.
std::size_t DisplayWidth(std::string_view text);

// The longest start of the text, cut between characters, that fits in the columns.
std::string FitToColumns(std::string_view text, std::size_t columns);
