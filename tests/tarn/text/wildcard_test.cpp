#include "tarn/text/wildcard.h"

#include <gtest/gtest.h>
#include <string>

using tarn::CodePage;

namespace {

TEST(MatchesWildcard, MatchesFileNamesLikeTheCommandLine) {
    struct Case {
        CodePage codePage;
        std::string name;
        std::string pattern;
        bool matches;
    };
    // Shift-JIS katakana A, whose trail byte is "A".
    const std::string sjisA = "\x83\x41";
    // In the last row the bytes read as UTF-8 are 0x83 and then "A", so "?" takes 0x83 and "a"
    // matches "A" regardless of case. Under Cp932 the same bytes form one character, so "?a", "*a"
    // and "*A" all fail.
    const Case cases[] = {
        {CodePage::Utf8, "News.url", "*.url", true},
        {CodePage::Utf8, "News.URL", "*.url", true},
        {CodePage::Utf8, "news.url", "*.Url", true},
        {CodePage::Utf8, ".url", "*.url", true},
        {CodePage::Utf8, "News.url.bak", "*.url", false},
        {CodePage::Utf8, "News.urlx", "*.url", false},
        {CodePage::Utf8, "Newsurl", "*.url", false},
        {CodePage::Utf8, "a.url.url", "*.url", true},
        {CodePage::Utf8, "x", "?", true},
        {CodePage::Utf8, "xy", "?", false},
        {CodePage::Utf8, "abc", "a*c", true},
        {CodePage::Utf8, "ac", "a*?c", false},
        {CodePage::Utf8, "abxbc", "a*bc", true},
        {CodePage::Utf8, "README", "*.*", true},
        {CodePage::Utf8, "a", "a.*", true},
        {CodePage::Utf8, "ab", "a.*", false},
        {CodePage::Utf8, ".", "*.*", true},
        {CodePage::Utf8, "..", "*.*", true},
        {CodePage::Utf8, "..", "*.url", false},
        {CodePage::Utf8, "anything", "*", true},
        {CodePage::Utf8, "日本.url", "??.url", true},
        {CodePage::Utf8, "日本.url", "?.url", false},
        {CodePage::Utf8, "日本.URL", "日本.url", true},
        {CodePage::Cp932, sjisA + ".url", "?.url", true},
        {CodePage::Cp932, sjisA + ".URL", "*.url", true},
        // A trail byte is no letter: it neither matches "a" nor starts a match.
        {CodePage::Cp932, sjisA, "?a", false},
        {CodePage::Cp932, sjisA, "*a", false},
        {CodePage::Cp932, sjisA, "*A", false},
        {CodePage::Utf8, sjisA, "?a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " ~ " + c.pattern);
        EXPECT_EQ(tarn::MatchesWildcard(c.name, c.pattern, c.codePage), c.matches);
    }
}

} // namespace
