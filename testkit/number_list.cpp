/*
 * Turns text such as "1,4,16" into numbers by parsing one integer at a time.
 */
#include "testkit/number_list.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test {

std::vector<int> ParseNumberList(std::string_view text) {
    std::vector<int> values;
    for (;;) {
        int value = 0;
        // from_chars rejects a leading blank or plus sign and values too large for an int. Empty
        // text, or a trailing comma, leaves nothing to parse and throws.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc()) {
            throw std::runtime_error("not a number: " + std::string(text));
        }
        values.push_back(value);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) {
            return values;
        }
        // Steps over the one separator character after the number.
        text.remove_prefix(1);
    }
}

} // namespace test
