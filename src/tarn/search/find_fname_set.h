#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace tarn {

// The name patterns of one search step, such as "*.url".
class NFindFnameSet : public std::deque<std::string> {
public:
    NFindFnameSet() = default;
    // The pieces of a pattern list such as "*.htm, *.html", split at comma, semicolon or blank.
    explicit NFindFnameSet(std::string_view patternList);
    virtual ~NFindFnameSet() = default;
    NFindFnameSet(const NFindFnameSet&) = default;
    NFindFnameSet& operator=(const NFindFnameSet&) = default;
    NFindFnameSet(NFindFnameSet&&) = default;
    NFindFnameSet& operator=(NFindFnameSet&&) = default;

    // An empty set gets "*.*", which matches every entry.
    void EnsureDefault();
};

} // namespace tarn
