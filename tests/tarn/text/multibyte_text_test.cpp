#include "tarn/text/multibyte_text.h"

#include <gtest/gtest.h>

using tarn::CodePage;

namespace {

// Shift-JIS: 0x95 0x5C is one character whose trail byte is a backslash, 0x83 0x41 the
// katakana A whose trail byte is "A", 0x83 0x61 a katakana whose trail byte is "a".
constexpr const char* SJIS_HYO = "\x95\x5C";
constexpr const char* SJIS_KATAKANA_A = "\x83\x41";
constexpr const char* SJIS_TRAIL_A_LOWER = "\x83\x61";

TEST(AppendSeparatorIfMissing, AppendsOnlyWhenTheLastCharacterIsNotTheSeparator) {
    struct Case {
        CodePage codePage;
        std::string text;
        char separator;
        std::string expected;
    };
    const Case cases[] = {
        {CodePage::Utf8, "", '/', "/"},
        {CodePage::Utf8, "/home/a", '/', "/home/a/"},
        {CodePage::Utf8, "/home/a/", '/', "/home/a/"},
        {CodePage::Utf8, "/home/日本", '/', "/home/日本/"},
        {CodePage::Utf8, "x\\", '\\', "x\\"},
        // Read as UTF-8 the Shift-JIS bytes are two single bytes, the last one a backslash.
        {CodePage::Utf8, SJIS_HYO, '\\', SJIS_HYO},
        {CodePage::Cp932, "C:\\", '\\', "C:\\"},
        {CodePage::Cp932, "C:\\Favorites", '\\', "C:\\Favorites\\"},
        {CodePage::Cp932, std::string("C:\\") + SJIS_HYO, '\\',
         std::string("C:\\") + SJIS_HYO + "\\"},
        {CodePage::Cp932, std::string(SJIS_HYO) + "\\", '\\', std::string(SJIS_HYO) + "\\"},
        {CodePage::Cp932, std::string("ab") + SJIS_KATAKANA_A, 'A',
         std::string("ab") + SJIS_KATAKANA_A + "A"},
        // A lone lead byte at the end is a character of its own.
        {CodePage::Cp932, "ab\x95", '\\', "ab\x95\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::string text = c.text;
        tarn::AppendSeparatorIfMissing(text, c.separator, c.codePage);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(AsciiCaseFolding, NeverChangesTheTrailByteOfADoubleByteCharacter) {
    const std::string sjis = std::string("Ab") + SJIS_KATAKANA_A + SJIS_TRAIL_A_LOWER + "zZ";
    EXPECT_EQ(tarn::ToUpperAscii(sjis, CodePage::Cp932),
              std::string("AB") + SJIS_KATAKANA_A + SJIS_TRAIL_A_LOWER + "ZZ");
    EXPECT_EQ(tarn::ToLowerAscii(sjis, CodePage::Cp932),
              std::string("ab") + SJIS_KATAKANA_A + SJIS_TRAIL_A_LOWER + "zz");
    EXPECT_EQ(tarn::ToUpperAscii("<body> Ärger é", CodePage::Utf8), "<BODY> ÄRGER é");
    EXPECT_EQ(tarn::ToLowerAscii("HREF=\"Ä.ICO\"", CodePage::Utf8), "href=\"Ä.ico\"");
}

TEST(FindText, NeverStartsAMatchOnATrailByte) {
    struct Case {
        CodePage codePage;
        std::string text;
        std::string needle;
        std::size_t from;
        std::size_t expected;
    };
    constexpr auto npos = std::string::npos;
    const Case cases[] = {
        {CodePage::Cp932, SJIS_KATAKANA_A, "A", 0, npos},
        {CodePage::Cp932, std::string("x") + SJIS_KATAKANA_A + "A", "A", 0, 3},
        {CodePage::Cp932, std::string(SJIS_HYO) + "\\", "\\", 0, 2},
        {CodePage::Cp932, std::string(SJIS_KATAKANA_A) + "href", "href", 0, 2},
        {CodePage::Cp932, "href=a href=b", "href", 1, 7},
        // A start inside a double-byte character moves on to the next character.
        {CodePage::Cp932, std::string(SJIS_KATAKANA_A) + "A", "A", 1, 2},
        {CodePage::Utf8, std::string(SJIS_KATAKANA_A), "A", 0, 1},
        {CodePage::Utf8, "日本A", "A", 0, 6},
        // Bytes of another encoding are characters of their own and hide no ASCII after them:
        // Latin-1 "é" before a tag or a quote, a Shift-JIS character whose lead byte opens a
        // UTF-8 sequence, and a truncated sequence.
        {CodePage::Utf8, "caf\xE9<body>", "<body>", 0, 4},
        {CodePage::Utf8, "\xE9\x22x", "\"", 0, 1},
        {CodePage::Utf8, "\xE8\x41<BODY", "<BODY", 0, 2},
        {CodePage::Utf8, "\xF0\x9F\x98>", ">", 0, 3},
        {CodePage::Utf8, "abc", "", 1, 1},
        {CodePage::Utf8, "abc", "abcd", 0, npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " / " + c.needle);
        EXPECT_EQ(tarn::FindText(c.text, c.needle, c.from, c.codePage), c.expected);
    }
}

TEST(CompareMultibyte, OrdersByCharacterNotByByte) {
    // A half-width katakana (one byte 0xA1) sorts before any double-byte character, although
    // its byte is greater than their lead bytes.
    EXPECT_LT(tarn::CompareMultibyte("\xA1", "\x81\x40", CodePage::Cp932), 0);
    EXPECT_GT(tarn::CompareMultibyte("\xA1", "\x81\x40", CodePage::Utf8), 0);
    EXPECT_EQ(tarn::CompareMultibyte("http://a/b", "http://a/b"), 0);
    EXPECT_LT(tarn::CompareMultibyte("http://a/b", "http://a/bc"), 0);
    EXPECT_GT(tarn::CompareMultibyte("http://a/c", "http://a/bc"), 0);
    EXPECT_LT(tarn::CompareMultibyte("HTTP://A/", "http://a/"), 0); // case-sensitive
    EXPECT_FALSE(tarn::MultibyteLess{}("x", "x"));
}

} // namespace
