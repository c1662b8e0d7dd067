#pragma once

#include <string_view>
#include <vector>

namespace test {

// The numbers of a comma-separated command-line value such as "1,4,16"; throws at anything else.
std::vector<int> ParseNumberList(std::string_view text);

} // namespace test
