/*
 * Exercises CollectFavorites against a temporary tree, with HOME and XDG_DATA_DIRS pointed into
 * it, and checks which favorite paths come back, in what order, and which messages the recording
 * sink receives. The fixture builds paths under the temp dir and writes minimal shortcut files. It
 * rebuilds each expected message from the resource text plus one line per folder and its state. In
 * these tests the integer argument of CollectFavorites chooses whether the default Favorites
 * folders are searched: 0 skips them and 1 includes them. The string names one more folder, and an
 * empty string means none.
 */
#include "favorites/collect_favorites.h"
#include "res/string_table.h"
#include "support/recording_message_sink.h"
#include "support/scoped_env.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

using Texts = std::deque<std::string>;
using Messages = std::vector<std::string>;

namespace {

// The Favorites of all users under share/, those of the user under home/; neither exists
// until a test puts something there.
class CollectFavoritesTest : public ::testing::Test {
protected:
    // m_dir is used here before the body runs. That works only because it is declared before
    // m_home and m_dataDirs, and members are built in declaration order, so moving the fields
    // would read an unbuilt temp dir.
    CollectFavoritesTest()
        : m_home("HOME", (m_dir / "home").string()),
          m_dataDirs("XDG_DATA_DIRS", (m_dir / "share").string()) {}

    void Shortcut(std::string_view relativePath) {
        // The ".url" name is what makes this count: the same content written as readme.txt is not
        // collected.
        test::WriteFile(m_dir / relativePath, "[InternetShortcut]\r\nURL=http://example.com/\r\n");
    }

    std::string Path(std::string_view relativePath) const {
        return (m_dir / relativePath).string();
    }

    static std::string Message(unsigned id) { return std::string(LoadResString(id)); }

    // The message naming each folder, with what it is.
    std::string Naming(unsigned id,
                       const std::vector<std::pair<std::string, std::string>>& folders) {
        // For example, IDS_NO_FAVORITES with one folder "/t/chosen" gives the resource text, then
        // "\n/t/chosen", then the state in full-width parentheses.
        std::string text = Message(id);
        for (const auto& [folder, state] : folders) {
            text += "\n" + folder + "（" + state + "）";
        }
        return text;
    }

    // The paths of the favorites collected, in order.
    Texts Collect(std::int32_t defaultFolder, const std::string& userFolder) {
        // Uses the fixture's one finder, so a test can change its flags beforehand. Tests that
        // loop over cases build a fresh finder for each case instead.
        return PathsOf(CollectFavorites(m_finder, defaultFolder, userFolder));
    }

    static Texts PathsOf(const std::deque<Favorite>& favorites) {
        Texts paths;
        for (const Favorite& favorite : favorites) {
            paths.push_back(favorite.path);
        }
        return paths;
    }

    test::TempDir m_dir;
    test::ScopedEnv m_home;
    test::ScopedEnv m_dataDirs;
    test::RecordingMessageSink m_messages;
    tarn::NFileFind m_finder;
};

// With 0 and no folder nothing is searched. The user's existing favorite is skipped, and no "no
// favorites" message is raised either.
TEST_F(CollectFavoritesTest, NothingToSearchGivesZeroWithoutMessage) {
    Shortcut("home/Favorites/a.url");
    EXPECT_EQ(Collect(0, ""), Texts{});
    EXPECT_TRUE(m_messages.Messages().empty());
}

// The all-users Favorites come first, then the user's, then the chosen folder. Subfolders are
// descended, the extension matches in any case, and readme.txt is left out.
TEST_F(CollectFavoritesTest, QueuesAllUsersThenUserThenUserFolder) {
    Shortcut("share/Favorites/common.url");
    Shortcut("home/Favorites/Sites/mine.URL");
    Shortcut("home/Favorites/readme.txt");
    Shortcut("chosen/extra.url");
    EXPECT_EQ(Collect(1, Path("chosen")),
              (Texts{Path("share/Favorites/common.url"), Path("home/Favorites/Sites/mine.URL"),
                     Path("chosen/extra.url")}));
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CollectFavoritesTest, TakesLinkFilesToPagesAndNoOtherDesktopEntries) {
    struct Entry {
        std::string name;
        std::string text;
        bool favorite;
    };
    // An entry counts only with a [Desktop Entry] group, Type=Link and a non-empty URL. A leading
    // comment line, CRLF endings and an upper-case extension still pass, and d to h each miss one
    // of these.
    const Entry entries[] = {
        {"a.url", "[InternetShortcut]\r\nURL=http://example.com/\r\n", true},
        {"b.desktop", "[Desktop Entry]\nType=Link\nURL=http://example.com/\n", true},
        {"c.DESKTOP", "# note\r\n[Desktop Entry]\r\nName=C\r\nType=Link\r\nURL=https://c/\r\n",
         true},
        {"d.desktop", "[Desktop Entry]\nType=Application\nExec=true\nURL=http://example.com/\n",
         false},
        {"e.desktop", "[Desktop Entry]\nType=Link\n", false},
        {"f.desktop", "[Desktop Entry]\nType=Link\nURL=\n", false},
        {"g.desktop", "[Other]\nType=Link\nURL=http://example.com/\n", false},
        {"h.desktop", "", false},
    };
    Texts expected;
    for (const Entry& entry : entries) {
        test::WriteFile(m_dir / "chosen" / entry.name, entry.text);
        if (entry.favorite) {
            expected.push_back(Path("chosen/" + entry.name));
        }
    }
    // Unlike a folder named like a shortcut, a directory ending in .desktop is not queued, so
    // nothing is added to expected for it.
    std::filesystem::create_directories(m_dir / "chosen" / "folder.desktop");
    // A folder's matches come pattern by pattern: the shortcuts, then the Link files.
    EXPECT_EQ(Collect(0, Path("chosen")), expected);
    EXPECT_TRUE(m_messages.Messages().empty());
}

// A folder whose only entry is a non-Link desktop file is reported with the same state as an empty
// folder.
TEST_F(CollectFavoritesTest, OnlyNonLinkDesktopEntriesTellThatThereAreNoFavorites) {
    test::WriteFile(m_dir / "chosen/app.desktop", "[Desktop Entry]\nType=Application\n");
    EXPECT_EQ(Collect(0, Path("chosen")), Texts{});
    EXPECT_EQ(m_messages.Messages(),
              Messages{Naming(IDS_NO_FAVORITES, {{Path("chosen"), "お気に入りがありません"}})});
}

// The chosen folder equal to, inside or above the Favorites, or reaching a favorite through a
// link, gave every favorite twice.
TEST_F(CollectFavoritesTest, OverlappingFoldersGiveEachFavoriteOnce) {
    Shortcut("home/Favorites/News/a.url");
    Shortcut("home/Favorites/b.url");
    std::filesystem::create_directories(m_dir / "links");
    std::filesystem::create_symlink(m_dir / "home/Favorites/b.url", m_dir / "links/b-again.url");
    std::filesystem::create_symlink(m_dir / "home/Favorites/News", m_dir / "links/News");
    // b.url comes before News/a.url in every case. Duplicates are recognized by the file they
    // reach, not by the path text: a chosen folder inside the Favorites, above it, or reached
    // through symlinks adds nothing new, and the path seen first is kept.
    const Texts both{Path("home/Favorites/b.url"), Path("home/Favorites/News/a.url")};
    struct Case {
        std::string folder;
        Texts expected;
    };
    const Case cases[] = {
        {Path("home/Favorites"), both},
        {Path("home/Favorites/"), both},
        {Path("home/Favorites/News"), both},
        {Path("home"), both},
        {Path("links"), both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // A fresh finder per case, so nothing found in one case carries into the next.
        tarn::NFileFind finder;
        EXPECT_EQ(PathsOf(CollectFavorites(finder, 1, c.folder)), c.expected);
    }
}

TEST_F(CollectFavoritesTest, FolderNamedLikeAShortcutIsQueuedWithSeparator) {
    Shortcut("home/Favorites/links.url/inner.url");
    // The folder itself is queued, marked by a trailing separator, ahead of the shortcut inside
    // it.
    EXPECT_EQ(Collect(1, ""), (Texts{Path("home/Favorites/links.url/"),
                                     Path("home/Favorites/links.url/inner.url")}));
}

TEST_F(CollectFavoritesTest, NoShortcutAnywhereShowsNoFavoritesMessage) {
    Shortcut("home/Favorites/readme.txt");
    std::filesystem::create_directories(m_dir / "share/Favorites/empty");
    EXPECT_EQ(Collect(1, Path("home")), Texts{});
    // One message lists every searched folder. The default folders carry a trailing separator,
    // while the chosen folder keeps the text it was given.
    EXPECT_EQ(
        m_messages.Messages(),
        Messages{Naming(IDS_NO_FAVORITES, {{Path("share/Favorites/"), "お気に入りがありません"},
                                           {Path("home/Favorites/"), "お気に入りがありません"},
                                           {Path("home"), "お気に入りがありません"}})});
}

// The messages named no folder and did not say whether it was missing, a file or empty.
TEST_F(CollectFavoritesTest, NoFavoritesMessageNamesTheFolderAndWhatItIs) {
    test::WriteFile(m_dir / "a-file", "x");
    std::filesystem::create_directories(m_dir / "empty");
    struct Case {
        std::string folder;
        std::string state;
    };
    const Case cases[] = {
        {Path("missing"), "存在しません"},
        {Path("a-file"), "フォルダではありません"},
        {Path("empty"), "お気に入りがありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case uses its own sink and finder. The expected state follows whether the path is
        // missing, is a plain file, or is an empty folder.
        const test::RecordingMessageSink messages;
        tarn::NFileFind finder;
        EXPECT_EQ(PathsOf(CollectFavorites(finder, 0, c.folder)), Texts{});
        EXPECT_EQ(messages.Messages(), Messages{Naming(IDS_NO_FAVORITES, {{c.folder, c.state}})});
    }
}

TEST_F(CollectFavoritesTest, MissingFavoritesFoldersAreReportedAndTheUserFolderStillSearched) {
    Shortcut("chosen/a.url");
    EXPECT_EQ(Collect(1, Path("chosen")), Texts{Path("chosen/a.url")});
    // The all-users Favorites is missing too, but only the user's folder is named, without a
    // trailing separator, under the not-found message rather than the no-favorites one.
    EXPECT_EQ(m_messages.Messages(), Messages{Naming(IDS_FAVORITES_FOLDER_NOT_FOUND,
                                                     {{Path("home/Favorites"), "存在しません"}})});
}

TEST_F(CollectFavoritesTest, MissingFavoritesFoldersAloneGiveOnlyTheirMessage) {
    // Without a chosen folder, the not-found message comes alone, with no "no favorites" message
    // on top.
    EXPECT_EQ(Collect(1, ""), Texts{});
    EXPECT_EQ(m_messages.Messages(), Messages{Naming(IDS_FAVORITES_FOLDER_NOT_FOUND,
                                                     {{Path("home/Favorites"), "存在しません"}})});
}

TEST_F(CollectFavoritesTest, OneFavoritesFolderIsEnoughToSearchWithoutMessage) {
    // The user's Favorites is missing here, yet one existing default folder is enough to avoid any
    // message.
    Shortcut("share/Favorites/common.url");
    EXPECT_EQ(Collect(1, ""), Texts{Path("share/Favorites/common.url")});
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CollectFavoritesTest, TurnsCollectingBackOn) {
    Shortcut("home/Favorites/a.url");
    // Collecting still returns the favorite with the flag cleared beforehand, so CollectFavorites
    // turns it on itself.
    m_finder.collect = false;
    EXPECT_EQ(Collect(1, ""), Texts{Path("home/Favorites/a.url")});
}

} // namespace
