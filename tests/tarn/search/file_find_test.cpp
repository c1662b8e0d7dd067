/*
 * Checks how NFileFind searches the folders of an NFindPathSet. The tests cover the order in which
 * matches are queued into found, the matchCount and aborted fields, and the rules for invalid
 * sets. They also cover repeated searches on one finder, missing, unreadable and linked folders,
 * and the notifications sent to sinks. Each test builds a small tree in a temporary folder and
 * compares the found paths relative to that folder.
 */
#include "tarn/search/file_find.h"
#include "tarn/search/folder_enumerator.h"
#include "tarn/search/notify_found_file.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;
using Texts = std::deque<std::string>;

namespace {

// Creates files, and folders for the names ending in "/".
void MakeTree(const test::TempDir& dir, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (name.ends_with('/')) {
            fs::create_directories(dir / name);
        } else {
            test::WriteFile(dir / name, "[InternetShortcut]\r\nURL=http://example.com/\r\n");
        }
    }
}

// The found paths relative to the folder, which each of them must lie in.
Texts Relative(const Texts& found, const test::TempDir& dir) {
    // The root ends in "/" so the relative paths do not begin with a separator.
    const std::string root = dir.Path().string() + "/";
    Texts relative;
    for (const std::string& path : found) {
        EXPECT_TRUE(path.starts_with(root)) << path;
        // For a path shorter than the root, which has already failed the check above, min keeps
        // substr from throwing out_of_range and gives an empty string.
        relative.push_back(path.substr(std::min(root.size(), path.size())));
    }
    return relative;
}

// Builds a set with a single folder entry; recursive defaults to true, as most tests want.
tarn::NFindPathSet PathSet(const std::string& folder, const std::string& patterns,
                           bool recursive = true) {
    tarn::NFindPathSet set;
    set.Add(folder, patterns, recursive);
    return set;
}

TEST(FileFind, QueuesOwnMatchesPatternByPatternThenSubfoldersDepthFirst) {
    test::TempDir dir;
    MakeTree(dir, {"b.url", "A.URL", "c.htm", "note.txt", "sub1/x.url", "sub1/deeper/y.url",
                   "sub1/deeper/y.htm", "Sub2/z.url", "empty/"});
    tarn::NFileFind finder;
    EXPECT_TRUE(finder.Search(PathSet(dir.Path().string(), "*.url;*.htm")));
    // Root matches come pattern by pattern: "*.url" gives A.URL then b.url in case-insensitive
    // order, then "*.htm" gives c.htm. After that sub1 is searched in full, down through deeper,
    // before Sub2. note.txt matches neither pattern and the empty folder adds nothing, which
    // leaves 7 matches.
    EXPECT_EQ(Relative(finder.found, dir),
              (Texts{"A.URL", "b.url", "c.htm", "sub1/x.url", "sub1/deeper/y.url",
                     "sub1/deeper/y.htm", "Sub2/z.url"}));
    EXPECT_EQ(finder.matchCount, 7);
    EXPECT_FALSE(finder.aborted);
}

TEST(FileFind, FolderWithoutClosingSeparatorIsSearchedTheSame) {
    test::TempDir dir;
    MakeTree(dir, {"a.url", "sub/b.url"});
    tarn::NFileFind withSeparator;
    tarn::NFileFind without;
    // Both forms are searched, to show that Search treats a folder with and without a closing "/"
    // the same way.
    EXPECT_TRUE(withSeparator.Search(PathSet(dir.Path().string() + "/", "*.url")));
    EXPECT_TRUE(without.Search(PathSet(dir.Path().string(), "*.url")));
    EXPECT_EQ(without.found, withSeparator.found);
    EXPECT_EQ(Relative(without.found, dir), (Texts{"a.url", "sub/b.url"}));

    tarn::NFileFind oneFolder;
    // SearchFolder is called directly with a parsed pattern set and no path set, and it still
    // yields the same list.
    oneFolder.SearchFolder(dir.Path().string(), tarn::NFindFnameSet("*.url"), true);
    EXPECT_EQ(oneFolder.found, withSeparator.found);
}

TEST(FileFind, DirectoryMatchingThePatternIsQueuedWithSeparatorAndEntered) {
    test::TempDir dir;
    MakeTree(dir, {"links.url/inner.url"});
    struct Case {
        bool recursive;
        Texts expected;
    };
    // A folder whose name matches the pattern counts as a match and is queued with a closing "/";
    // it is entered only when the search is recursive.
    const Case cases[] = {
        {true, {"links.url/", "links.url/inner.url"}},
        {false, {"links.url/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recursive);
        tarn::NFileFind finder;
        EXPECT_TRUE(finder.Search(PathSet(dir.Path().string(), "*.url", c.recursive)));
        EXPECT_EQ(Relative(finder.found, dir), c.expected);
        // The matched folder is counted too, so matchCount equals the number of queued entries: 2
        // when recursive, 1 when not.
        EXPECT_EQ(finder.matchCount, static_cast<std::int32_t>(c.expected.size()));
    }
}

TEST(FileFind, RefusesPathSetWithoutFoldersOrWithEmptyPath) {
    test::TempDir dir;
    MakeTree(dir, {"a.url"});
    tarn::NFindPathSet emptyPath = PathSet(dir.Path().string(), "*.url");
    // One empty folder path makes the whole set invalid, even next to a valid folder, so nothing
    // at all is searched.
    emptyPath.Add("", "*.url", true);
    for (const tarn::NFindPathSet& set : {tarn::NFindPathSet(), emptyPath}) {
        tarn::NFileFind finder;
        EXPECT_FALSE(finder.Search(set));
        EXPECT_TRUE(finder.found.empty());
        EXPECT_EQ(finder.matchCount, 0);
    }
}

TEST(FileFind, LeavesTheCallersPathSetUnchanged) {
    test::TempDir dir;
    // An empty pattern list and a path with no closing "/" are what Normalize would change. The
    // checks below show that Search changed neither in the caller's set.
    const tarn::NFindPathSet set = PathSet(dir.Path().string(), "");
    tarn::NFileFind finder;
    finder.Search(set);
    EXPECT_EQ(set.folders[0].path, dir.Path().string());
    EXPECT_EQ(Texts(set.specs), Texts{""});
}

TEST(FileFind, SecondSearchWithNothingToFindStillSucceedsAfterAFirstMatch) {
    test::TempDir dir;
    MakeTree(dir, {"full/a.url", "empty/"});
    tarn::NFileFind finder;
    // On a fresh finder, a search that finds nothing returns false. The later results show that
    // matchCount and found carry over between searches, so the third search returns true with a
    // count of 1 and the first match still queued.
    EXPECT_FALSE(finder.Search(PathSet((dir / "empty").string(), "*.url")));
    EXPECT_TRUE(finder.Search(PathSet((dir / "full").string(), "*.url")));
    EXPECT_TRUE(finder.Search(PathSet((dir / "empty").string(), "*.url")));
    EXPECT_EQ(finder.matchCount, 1);
    EXPECT_EQ(Relative(finder.found, dir), Texts{"full/a.url"});
}

TEST(FileFind, CountsWithoutCollectingWhenCollectIsOff) {
    test::TempDir dir;
    MakeTree(dir, {"a.url", "sub/b.url"});
    tarn::NFileFind finder;
    // With collect off, matches are still counted but no paths are queued.
    finder.collect = false;
    EXPECT_TRUE(finder.Search(PathSet(dir.Path().string(), "*.url")));
    EXPECT_TRUE(finder.found.empty());
    EXPECT_EQ(finder.matchCount, 2);
}

TEST(FileFind, PatternPassCollectsTheDotEntriesLikeAnyOther) {
    test::TempDir dir;
    MakeTree(dir, {"f", "sub/g"});
    tarn::NFileFind finder;
    // "*.*" also matches names without a dot, such as "f", and the dot entries. These are queued
    // with a "/" like folders but are not entered, which is why "./f" and "sub/./g" do not appear.
    finder.SearchFolder(dir.Path().string() + "/", tarn::NFindFnameSet("*.*"), true);
    EXPECT_EQ(Relative(finder.found, dir),
              (Texts{"./", "../", "f", "sub/", "sub/./", "sub/../", "sub/g"}));
}

TEST(FileFind, MissingFolderYieldsNothingAndTheNextFolderIsSearched) {
    test::TempDir dir;
    MakeTree(dir, {"a.url", "plain-file"});
    // A missing folder and a plain file each yield nothing without failing the search, and the
    // third entry still supplies a.url.
    tarn::NFindPathSet set = PathSet((dir / "missing").string(), "*.url");
    set.Add((dir / "plain-file").string(), "*.url", true);
    set.Add(dir.Path().string(), "*.url", true);
    tarn::NFileFind finder;
    EXPECT_TRUE(finder.Search(set));
    EXPECT_EQ(Relative(finder.found, dir), Texts{"a.url"});
}

TEST(FileFind, SymbolicLinkCycleEndsAndDanglingLinkDoesNotFail) {
    test::TempDir dir;
    MakeTree(dir, {"a/x.url", "b/y.url"});
    fs::create_directory_symlink(dir.Path(), dir / "a/to-root");
    fs::create_directory_symlink(dir / "a", dir / "a/self");
    fs::create_directory_symlink(dir / "a", dir / "b/to-a.url");
    // to-root leads back to the search root, self and to-a.url lead to a, and dangling leads
    // nowhere. Neither the cycle nor the dangling link may stop or fail the search.
    fs::create_symlink(dir / "nowhere", dir / "b/dangling");
    tarn::NFileFind finder;
    EXPECT_TRUE(finder.Search(PathSet(dir.Path().string(), "*.url")));
    // A link to a folder is a folder and is queued as one, but a folder already searched in
    // this tree is not entered a second time.
    EXPECT_EQ(Relative(finder.found, dir), (Texts{"a/x.url", "b/to-a.url/", "b/y.url"}));
}

TEST(FileFind, UnreadableFolderDoesNotStopTheSearch) {
    test::TempDir dir;
    MakeTree(dir, {"a.url", "locked/hidden.url", "z/b.url"});
    // With no permissions a normal user cannot list the folder, so the search has to pass over it.
    fs::permissions(dir / "locked", fs::perms::none);
    tarn::NFileFind finder;
    const bool searched = finder.Search(PathSet(dir.Path().string(), "*.url"));
    // Access is given back right after the search, before the checks, so the folder can be listed
    // and removed again later.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_TRUE(searched);
    Texts expected{"a.url", "z/b.url"};
    // Permissions do not keep the superuser out.
    if (::geteuid() == 0) {
        // The hidden match sorts between a.url and z, so it goes at index 1.
        expected.insert(expected.begin() + 1, "locked/hidden.url");
    }
    EXPECT_EQ(Relative(finder.found, dir), expected);
}

// Records every notification; can stop the search at one code or throw.
class RecordingSink : public tarn::NSadpSink {
public:
    // Codes are stored as offsets from FIND_NOTIFY_BEGIN, so begin is recorded as "0" whatever
    // that constant's value is.
    bool OnNotify(std::uint32_t code, void* data) override {
        std::string event = std::to_string(code - tarn::FIND_NOTIFY_BEGIN);
        // Only notifications with data carry an NNotifyFoundFile. For those the sink adds the
        // current file name and sets stop, so a sink whose stopAt no longer matches clears any
        // earlier request.
        if (data != nullptr) {
            auto* notification = static_cast<tarn::NNotifyFoundFile*>(data);
            event += " " + notification->finder->GetFileName();
            notification->stop = code == stopAt;
        }
        events.push_back(event);
        // The event is recorded before throwing, so a sink that throws still counts as called.
        if (throws) {
            throw std::runtime_error("sink failure");
        }
        return answer;
    }

    std::vector<std::string> events;
    std::uint32_t stopAt = 0;
    bool throws = false;
    bool answer = true;
};

TEST(SadpProvider, DispatchSkipsThrowingSinksAndEndsAtTheFirstNo) {
    struct Case {
        std::string name;
        std::vector<int> behaviour; // 0 says yes, 1 throws, 2 says no
        bool result;
        std::vector<std::size_t> called;
    };
    const Case cases[] = {
        {"no sink", {}, true, {}},
        {"all say yes", {0, 0}, true, {0, 1}},
        {"a throwing sink is passed over", {1, 0}, true, {0, 1}},
        {"a no ends the dispatch", {0, 2, 0}, false, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector is never resized after the sinks are added, so the references passed to
        // AddSink keep pointing at the same objects.
        std::vector<RecordingSink> sinks(c.behaviour.size());
        tarn::NSadpProvider provider;
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            sinks[i].throws = c.behaviour[i] == 1;
            sinks[i].answer = c.behaviour[i] != 2;
            provider.AddSink(sinks[i]);
        }
        // Null data means the sinks record only the code.
        EXPECT_EQ(provider.Notify(tarn::FIND_NOTIFY_BEGIN, nullptr), c.result);
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            const bool called = std::find(c.called.begin(), c.called.end(), i) != c.called.end();
            // Each sink must be called exactly once if listed and never otherwise. In the "a no"
            // case the third sink is never reached.
            EXPECT_EQ(sinks[i].events.size(), called ? 1U : 0U) << "sink " << i;
        }
    }
}

TEST(FileFind, NotifiesBeginEachMatchEachFolderEnteredAndEnd) {
    test::TempDir dir;
    MakeTree(dir, {"a.url", "sub/b.url", "sub/c.txt"});
    RecordingSink sink;
    tarn::NFileFind finder;
    finder.AddSink(sink);
    EXPECT_TRUE(finder.Search(PathSet(dir.Path().string(), "*.url")));
    // The order is begin, the root match, entering sub, the match inside sub, then end; c.txt does
    // not match, so it sends no notification.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"0", "2 a.url", "3 sub", "2 b.url", "1"}));

    RecordingSink refused;
    tarn::NFileFind invalid;
    invalid.AddSink(refused);
    EXPECT_FALSE(invalid.Search(tarn::NFindPathSet()));
    // An invalid set is refused before any notification, so not even begin and end are sent.
    EXPECT_TRUE(refused.events.empty());
}

TEST(FileFind, StopRequestEndsTheFolderTreeAndSetsAborted) {
    test::TempDir dir;
    MakeTree(dir, {"a.url", "b.url", "sub/c.url"});
    struct Case {
        std::uint32_t stopAt;
        Texts expected;
    };
    // A stop at the first match ends the search after a.url. A stop on entering a folder keeps
    // both root matches but skips sub. In both cases Search still returns true and the end
    // notification is sent last.
    const Case cases[] = {
        {tarn::FIND_NOTIFY_FOUND, {"a.url"}},
        {tarn::FIND_NOTIFY_ENTER_FOLDER, {"a.url", "b.url"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        RecordingSink sink;
        sink.stopAt = c.stopAt;
        tarn::NFileFind finder;
        finder.AddSink(sink);
        EXPECT_TRUE(finder.Search(PathSet(dir.Path().string(), "*.url")));
        EXPECT_TRUE(finder.aborted);
        EXPECT_EQ(Relative(finder.found, dir), c.expected);
        EXPECT_EQ(sink.events.back(), "1");
    }
}

TEST(FileFind, EarlierStopDoesNotCutALaterSearchShort) {
    test::TempDir dir;
    MakeTree(dir, {"first/a.url", "second/sub1/b.url", "second/sub2/c.url"});
    RecordingSink sink;
    sink.stopAt = tarn::FIND_NOTIFY_FOUND;
    tarn::NFileFind finder;
    finder.AddSink(sink);
    finder.Search(PathSet((dir / "first").string(), "*.url"));
    ASSERT_TRUE(finder.aborted);

    // With stopAt at 0 the sink no longer asks to stop, so the second search can run through both
    // subfolders.
    sink.stopAt = 0;
    EXPECT_TRUE(finder.Search(PathSet((dir / "second").string(), "*.url")));
    EXPECT_EQ(Relative(finder.found, dir),
              (Texts{"first/a.url", "second/sub1/b.url", "second/sub2/c.url"}));
    // The aborted flag from the first search is not cleared, even though the second search ran to
    // the end.
    EXPECT_TRUE(finder.aborted);
}

} // namespace
