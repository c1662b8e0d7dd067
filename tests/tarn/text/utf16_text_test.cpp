#include "tarn/text/utf16_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// A shortcut written by Windows in UTF-16 must come back byte for byte after an edit; anything
// that is no UTF-16 is refused rather than written back mangled.
TEST(Utf16Text, RoundTripsEveryCharacterAndRefusesWhatIsNoUtf16) {
    const std::string utf8 = "URL=http://\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x98\x80\r\n";
    const std::string utf16 = "U\0R\0L\0=\0h\0t\0t\0p\0:\0/\0/\0\xe5\x65\x2c\x67/\0"
                              "\x3d\xd8\x00\xde\r\0\n\0"s;
    EXPECT_EQ(tarn::Utf16LeToUtf8(utf16), utf8);
    EXPECT_EQ(tarn::Utf8ToUtf16Le(utf8), utf16);

    for (const std::string& bytes : {"a"s, "\x3d\xd8"s, "\x00\xde"s, "\x3d\xd8" "a\0"s}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(tarn::Utf16LeToUtf8(bytes), std::nullopt);
    }
    for (const std::string& text : {"\xff"s, "\xc0\xaf"s, "\xed\xa0\x80"s, "\xe6\x97"s}) {
        EXPECT_EQ(tarn::Utf8ToUtf16Le(text), std::nullopt);
    }
}

} // namespace
