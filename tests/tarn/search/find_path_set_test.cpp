/*
 * Checks the helpers that a search is built from. SplitTokens breaks delimited text into tokens,
 * NFindFnameSet builds a pattern list with a default, and NFindPathSet is checked for validity,
 * normalisation and copying. NFileName splits a path into byte offsets under a chosen code page.
 */
#include "tarn/search/file_name.h"
#include "tarn/search/find_fname_set.h"
#include "tarn/search/find_path_set.h"
#include "tarn/text/code_page.h"
#include "tarn/text/split_tokens.h"

#include <gtest/gtest.h>

using tarn::NFindFnameSet;
using tarn::NFindPathSet;
using Texts = std::deque<std::string>;

namespace {

TEST(SplitTokens, KeepsTheNonEmptyPiecesBetweenDelimiters) {
    struct Case {
        std::string text;
        Texts expected;
    };
    const Case cases[] = {
        {"*.url", {"*.url"}}, {"*.htm, *.html", {"*.htm", "*.html"}}, {";a", {"a"}},
        {"a;", {"a"}},        {"a,,b c;d", {"a", "b", "c", "d"}},     {"", {}},
        {",; ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The target starts with "kept" to show that SplitTokens appends to the deque and does not
        // replace it.
        Texts target{"kept"};
        // Comma, semicolon and space are all delimiters, and runs of them give no empty tokens, so
        // ",; " gives nothing.
        tarn::SplitTokens(c.text, ",; ", target);
        Texts expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(target, expected);
    }
}

TEST(FindFnameSet, SplitsAPatternListAndDefaultsOnlyWhenEmpty) {
    EXPECT_EQ(Texts(NFindFnameSet("*.htm;*.html")), (Texts{"*.htm", "*.html"}));

    // " ," splits into no patterns, so EnsureDefault adds "*.*"; a list that is not empty stays
    // unchanged.
    NFindFnameSet empty(" ,");
    empty.EnsureDefault();
    EXPECT_EQ(Texts(empty), Texts{"*.*"});

    NFindFnameSet given("*.url");
    given.EnsureDefault();
    EXPECT_EQ(Texts(given), Texts{"*.url"});
}

TEST(FindPathSet, IsValidOnlyWithFoldersEndingInSeparatorAndOnePatternListEach) {
    struct Case {
        std::string name;
        std::vector<std::string> folders;
        bool validBeforeNormalize;
        bool validAfterNormalize;
    };
    const Case cases[] = {
        {"no folder at all", {}, false, false},
        {"closing separator", {"/a/"}, true, true},
        {"no closing separator", {"/a", "/b/"}, false, true},
        {"empty path", {"/a/", ""}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NFindPathSet set;
        for (const std::string& folder : c.folders) {
            set.Add(folder, "*.url", true);
        }
        EXPECT_EQ(set.IsValid(), c.validBeforeNormalize);
        set.Normalize();
        EXPECT_EQ(set.IsValid(), c.validAfterNormalize);
    }
}

TEST(FindPathSet, EmptySetGetsADefaultPatternAndStaysInvalid) {
    NFindPathSet set;
    // Normalize adds the default pattern even when there is no folder, but with no folder the set
    // is still invalid.
    set.Normalize();
    EXPECT_EQ(Texts(set.specs), Texts{"*.*"});
    EXPECT_TRUE(set.folders.empty());
    EXPECT_FALSE(set.IsValid());
}

TEST(FindPathSet, CopyDoesNotShareEntriesWithTheOriginal) {
    NFindPathSet original;
    original.Add("/a", "*.url", true);
    // Normalizing, adding a folder and changing a pattern in the copy must all leave the original
    // as it was, so the copy shares neither folders nor specs.
    NFindPathSet copy = original;
    copy.Normalize();
    copy.Add("/b/", "*.htm", false);
    copy.specs[0] = "*.txt";

    ASSERT_EQ(original.folders.size(), 1U);
    EXPECT_EQ(original.folders[0].path, "/a");
    EXPECT_TRUE(original.folders[0].recursive);
    EXPECT_EQ(Texts(original.specs), Texts{"*.url"});
    EXPECT_EQ(copy.folders[0].path, "/a/");
}

TEST(FileName, SplitsIntoFolderNameAndExtension) {
    struct Case {
        tarn::CodePage codePage;
        std::string path;
        std::int32_t nameStart;
        std::int32_t extStart;
    };
    // For "/home/a/News.url" the last "/" is at 7, so the name starts at 8 and the dot is at 12.
    // For "/a.b/name" there is no dot in the name, so extStart is 9, the length. "x.tar.gz" splits
    // at its last dot, 8. In ".profile" the leading dot starts the name, so both offsets are 3. In
    // the multi-byte case the name starts at byte 4 and the dot is at byte 6.
    const Case cases[] = {
        {tarn::CodePage::Utf8, "/home/a/News.url", 8, 12},
        {tarn::CodePage::Utf8, "News.url", 0, 4},
        {tarn::CodePage::Utf8, "/a.b/name", 5, 9},
        {tarn::CodePage::Utf8, "/a/x.tar.gz", 3, 8},
        {tarn::CodePage::Utf8, "/a/.profile", 3, 3},
        {tarn::CodePage::Utf8, "/a/", 3, 3},
        {tarn::CodePage::Utf8, "", 0, 0},
        {tarn::CodePage::Cp932, "/\x95\x5C/\x83\x41.url", 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The code page is set only for this case and restored when the loop body ends.
        const tarn::ScopedCodePage codePage(c.codePage);
        const tarn::NFileName name(c.path);
        EXPECT_EQ(name.path, c.path);
        // For every one of these paths both the drive offset and the folder offset are 0.
        EXPECT_EQ(name.driveStart, 0);
        EXPECT_EQ(name.dirStart, 0);
        EXPECT_EQ(name.nameStart, c.nameStart);
        EXPECT_EQ(name.extStart, c.extStart);
    }
}

} // namespace
