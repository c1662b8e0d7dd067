#include "tarn/text/wildcard.h"

#include "tarn/text/ascii_case.h"

#include <cstddef>

namespace tarn {

namespace {

bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() == 1 && b.size() == 1) {
        return LowerAscii(a[0]) == LowerAscii(b[0]);
    }
    return a == b;
}

// Greedy matching with one point of return: on a mismatch only the last "*" needs to take one
// more character, which keeps the cost linear for the patterns a user types.
bool MatchesExactly(std::string_view name, std::string_view pattern, CodePage codePage) {
    constexpr std::size_t NO_STAR = std::string_view::npos;
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t afterStar = NO_STAR;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            afterStar = ++p;
            starName = n;
            continue;
        }
        const std::size_t nameLength = CharLength(name, n, codePage);
        if (p < pattern.size()) {
            const std::size_t patternLength = CharLength(pattern, p, codePage);
            if ((pattern[p] == '?' && patternLength == 1) ||
                SameCharacter(name.substr(n, nameLength), pattern.substr(p, patternLength))) {
                n += nameLength;
                p += patternLength;
                continue;
            }
        }
        if (afterStar == NO_STAR) {
            return false;
        }
        starName += CharLength(name, starName, codePage);
        n = starName;
        p = afterStar;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern, CodePage codePage) {
    // The walk into subfolders asks this of every entry of every folder.
    if (pattern == "*" || pattern == "*.*") {
        return true;
    }
    if (MatchesExactly(name, pattern, codePage)) {
        return true;
    }
    return pattern.ends_with(".*") &&
           MatchesExactly(name, pattern.substr(0, pattern.size() - 2), codePage);
}

} // namespace tarn
