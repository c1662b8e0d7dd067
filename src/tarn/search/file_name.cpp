#include "tarn/search/file_name.h"

#include "tarn/text/code_page.h"

#include <cstddef>

namespace tarn {

NFileName::NFileName(std::string filePath) : path(std::move(filePath)) {
    // Walked by character: a trail byte may look like "." or, in Shift-JIS, like other ASCII.
    std::size_t nameStartAt = 0;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = 0; i < path.size(); i += CharLength(path, i)) {
        if (path[i] == '/') {
            nameStartAt = i + 1;
            lastDot = std::string::npos;
        } else if (path[i] == '.') {
            lastDot = i;
        }
    }
    nameStart = static_cast<std::int32_t>(nameStartAt);
    extStart = static_cast<std::int32_t>(lastDot != std::string::npos ? lastDot : path.size());
}

} // namespace tarn
