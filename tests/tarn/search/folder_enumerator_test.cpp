/*
 * Checks NFolderEnumerator. Open picks a folder, FindFile starts a pass with a pattern, and each
 * FindNextFile moves to the next matching entry, whose name, path and kind can then be read. The
 * tests cover entry order, reuse of one enumerator for several patterns, absolute paths for a
 * relative folder, and folders that cannot be listed.
 */
#include "tarn/search/folder_enumerator.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Seen {
    std::string name;
    bool directory;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Walk(tarn::NFolderEnumerator& enumerator, std::string_view pattern) {
    std::vector<Seen> seen;
    // FindFile only starts the pass, and the first entry appears after the first FindNextFile.
    // When FindFile returns false, nothing is collected.
    if (enumerator.FindFile(pattern)) {
        while (enumerator.FindNextFile()) {
            seen.push_back({enumerator.GetFileName(), enumerator.IsDirectory()});
        }
    }
    return seen;
}

TEST(FolderEnumerator, ListsDotsFirstThenByNameIgnoringCase) {
    test::TempDir dir;
    test::WriteFile(dir / "b.url", "");
    test::WriteFile(dir / "C.URL", "");
    test::WriteFile(dir / "A.url", "");
    std::filesystem::create_directory(dir / "a2");
    // The link to a folder counts as a folder, and the dangling link as a non-folder.
    std::filesystem::create_directory_symlink(dir / "a2", dir / "link.url");
    std::filesystem::create_symlink(dir / "missing", dir / "dangling");

    tarn::NFolderEnumerator enumerator;
    ASSERT_TRUE(enumerator.Open(dir.Path().string() + "/"));
    // "." and ".." come first, then the names in order ignoring case, so A.url, a2, b.url and
    // C.URL come out interleaved.
    const std::vector<Seen> all{{".", true},         {"..", true},      {"A.url", false},
                                {"a2", true},        {"b.url", false},  {"C.URL", false},
                                {"dangling", false}, {"link.url", true}};
    EXPECT_EQ(Walk(enumerator, "*"), all);
    // The same enumerator is reused, and each FindFile starts again from the first entry with the
    // new pattern.
    EXPECT_EQ(Walk(enumerator, "*.url"),
              (std::vector<Seen>{
                  {"A.url", false}, {"b.url", false}, {"C.URL", false}, {"link.url", true}}));
    EXPECT_TRUE(Walk(enumerator, "*.htm").empty());
    // FindFile itself returns false when nothing matches.
    EXPECT_FALSE(enumerator.FindFile("*.htm"));
}

TEST(FolderEnumerator, GivesAbsolutePathsForARelativeFolder) {
    test::TempDir dir;
    test::WriteFile(dir / "sub/x.url", "");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back right after Open, before
    // any ASSERT could return early and leave it changed.
    std::filesystem::current_path(dir.Path());

    tarn::NFolderEnumerator enumerator;
    const bool opened = enumerator.Open("sub/");
    std::filesystem::current_path(previous);

    ASSERT_TRUE(opened);
    ASSERT_TRUE(enumerator.FindFile("x.url"));
    ASSERT_TRUE(enumerator.FindNextFile());
    // The root comes back absolute and with no closing separator, even though the folder was
    // opened as "sub/".
    EXPECT_EQ(enumerator.GetRoot(), (dir / "sub").string());
    EXPECT_EQ(enumerator.GetFilePath(), (dir / "sub/x.url").string());
    EXPECT_FALSE(enumerator.IsDots());
    EXPECT_FALSE(enumerator.FindNextFile());
}

TEST(FolderEnumerator, FolderThatCannotBeListedHasNoEntries) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "not a folder");
    // A missing folder and a plain file both fail to open, and afterwards the enumerator finds
    // nothing and reports an empty name.
    for (const std::string& folder : {(dir / "missing/").string(), (dir / "file/").string()}) {
        SCOPED_TRACE(folder);
        tarn::NFolderEnumerator enumerator;
        EXPECT_FALSE(enumerator.Open(folder));
        EXPECT_FALSE(enumerator.FindFile("*"));
        EXPECT_FALSE(enumerator.FindNextFile());
        EXPECT_EQ(enumerator.GetFileName(), "");
    }
}

} // namespace
