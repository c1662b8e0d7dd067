/*
 * Splits a pattern-list text into patterns at comma, semicolon or blank, and supplies the "*.*"
 * default.
 */
#include "tarn/search/find_fname_set.h"

#include "tarn/text/split_tokens.h"

namespace tarn {

NFindFnameSet::NFindFnameSet(std::string_view patternList) {
    SplitTokens(patternList, ",; ", *this);
}

void NFindFnameSet::EnsureDefault() {
    if (empty()) {
        emplace_back("*.*");
    }
}

} // namespace tarn
