/*
 * Splits text on any delimiter byte without emitting empty pieces: "a,,b" with "," appends "a" and
 * "b".
 */
#include "tarn/text/split_tokens.h"

namespace tarn {

void SplitTokens(std::string_view text, std::string_view delimiters,
                 std::deque<std::string>& target) {
    std::size_t position = 0;
    while (true) {
        const std::size_t delimiter = text.find_first_of(delimiters, position);
        // When the delimiter is npos, the huge length makes substr take the rest of the text.
        const std::string_view piece = text.substr(position, delimiter - position);
        if (!piece.empty()) {
            target.emplace_back(piece);
        }
        if (delimiter == std::string_view::npos) {
            return;
        }
        position = delimiter + 1;
    }
}

} // namespace tarn
