// The text helpers meet page text and file names in any encoding, valid or not.
#include "fuzz/fuzz_check.h"
#include "tarn/text/multibyte_text.h"

#include <string>

namespace {

// Tests by byte range only, so digits, punctuation and every byte from 0x80 up count as
// non-letters.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Folds the text both ways under the code page. Each result must keep the length, and may differ
// only where the input holds an ASCII letter. So the bytes of multibyte characters, including
// trail bytes in the letter range, must come back unchanged.
void CheckFolding(std::string_view text, tarn::CodePage codePage) {
    for (const std::string& folded :
         {tarn::ToUpperAscii(text, codePage), tarn::ToLowerAscii(text, codePage)}) {
        FuzzCheck(folded.size() == text.size(), "case folding keeps the length");
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (folded[i] != text[i]) {
                FuzzCheck(IsAsciiLetter(text[i]), "case folding changes only ASCII letters");
            }
        }
    }
}

// A match may start only where a character starts.
void CheckSearch(std::string_view text, std::string_view needle, tarn::CodePage codePage) {
    // Walks character starts forward from the text's start. It is kept across matches, since later
    // matches lie further on.
    std::size_t boundary = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t found = tarn::FindText(text, needle, from, codePage);
        if (found == std::string_view::npos) {
            return;
        }
        FuzzCheck(text.substr(found, needle.size()) == needle, "a match holds the needle");
        while (boundary < found) {
            // A character that runs past found pushes the boundary beyond it, and the check below
            // then fails.
            boundary += tarn::CharLength(text, boundary, codePage);
        }
        FuzzCheck(boundary == found, "a match never starts on a trail byte");
        // An empty needle would match again at every position, and a match at the end leaves no
        // byte to step past, so the search stops in both cases.
        if (needle.empty() || found >= text.size()) {
            return;
        }
        // Stepping one byte past the last match also finds overlapping matches. For example, "aa"
        // in "aaa" is found at 0 and at 1.
        from = found + 1;
    }
}

void CheckSeparator(std::string_view text, tarn::CodePage codePage) {
    std::string appended(text);
    tarn::AppendSeparatorIfMissing(appended, '/', codePage);
    // The separator may only be added, never change the text. Empty text must become "/".
    FuzzCheck(appended.starts_with(text), "the separator is only appended");
    FuzzCheck(appended.size() <= text.size() + 1, "at most one separator is appended");
    FuzzCheck(appended.ends_with('/'), "the text ends with the separator");
}

} // namespace

// Input: a needle ended by a zero byte, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = FuzzInput(data, size);
    const std::string_view needle = TakeField(input);
    for (const tarn::CodePage codePage : {tarn::CodePage::Utf8, tarn::CodePage::Cp932}) {
        CheckFolding(input, codePage);
        CheckSearch(input, needle, codePage);
        CheckSeparator(input, codePage);
        const int order = tarn::CompareMultibyte(input, needle, codePage);
        // Swapping the arguments must give exactly the negated result, not just the opposite sign.
        FuzzCheck(order == -tarn::CompareMultibyte(needle, input, codePage),
                  "the order is antisymmetric");
        FuzzCheck((order == 0) == (input == needle), "only equal texts compare equal");
    }
    return 0;
}
