// Patterns and names from the user's folders: the matcher must answer, and answer soundly.
#include "fuzz/fuzz_check.h"
#include "tarn/text/wildcard.h"

#include <string>

// Input: a pattern ended by a zero byte, then the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = FuzzInput(data, size);
    const std::string_view pattern = TakeField(input);
    const std::string_view name = input;
    for (const tarn::CodePage codePage : {tarn::CodePage::Utf8, tarn::CodePage::Cp932}) {
        const bool matches = tarn::MatchesWildcard(name, pattern, codePage);
        FuzzCheck(tarn::MatchesWildcard(name, "*", codePage), "\"*\" matches every name");
        const bool hasWildcards = pattern.find_first_of("*?") != std::string_view::npos;
        if (!hasWildcards && pattern == name) {
            FuzzCheck(matches, "a plain pattern matches the same name");
        }
        if (name.find_first_of("*?") == std::string_view::npos) {
            FuzzCheck(tarn::MatchesWildcard(name, name, codePage), "a name matches itself");
        }
        if (matches) {
            FuzzCheck(tarn::MatchesWildcard(name, "*" + std::string(pattern), codePage),
                      "a leading \"*\" keeps a match");
        }
    }
    return 0;
}
