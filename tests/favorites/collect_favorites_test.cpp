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
    CollectFavoritesTest()
        : m_home("HOME", (m_dir / "home").string()),
          m_dataDirs("XDG_DATA_DIRS", (m_dir / "share").string()) {}

    void Shortcut(std::string_view relativePath) {
        test::WriteFile(m_dir / relativePath, "[InternetShortcut]\r\nURL=http://example.com/\r\n");
    }

    std::string Path(std::string_view relativePath) const {
        return (m_dir / relativePath).string();
    }

    static std::string Message(unsigned id) { return std::string(LoadResString(id)); }

    test::TempDir m_dir;
    test::ScopedEnv m_home;
    test::ScopedEnv m_dataDirs;
    test::RecordingMessageSink m_messages;
    tarn::NFileFind m_finder;
};

TEST_F(CollectFavoritesTest, NothingToSearchGivesZeroWithoutMessage) {
    Shortcut("home/Favorites/a.url");
    EXPECT_EQ(CollectFavorites(m_finder, 0, ""), 0);
    EXPECT_TRUE(m_finder.found.empty());
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CollectFavoritesTest, QueuesAllUsersThenUserThenUserFolder) {
    Shortcut("share/Favorites/common.url");
    Shortcut("home/Favorites/Sites/mine.URL");
    Shortcut("home/Favorites/readme.txt");
    Shortcut("chosen/extra.url");
    EXPECT_EQ(CollectFavorites(m_finder, 1, Path("chosen")), 3);
    EXPECT_EQ(m_finder.found,
              (Texts{Path("share/Favorites/common.url"), Path("home/Favorites/Sites/mine.URL"),
                     Path("chosen/extra.url")}));
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CollectFavoritesTest, UserFolderInsideFavoritesIsQueuedAndCountedTwice) {
    Shortcut("home/Favorites/News/a.url");
    for (const std::string& folder : {Path("home/Favorites/News"), Path("home/Favorites/News/")}) {
        SCOPED_TRACE(folder);
        tarn::NFileFind finder;
        EXPECT_EQ(CollectFavorites(finder, 1, folder), 2);
        EXPECT_EQ(finder.found,
                  (Texts{Path("home/Favorites/News/a.url"), Path("home/Favorites/News/a.url")}));
    }
}

TEST_F(CollectFavoritesTest, FolderNamedLikeAShortcutIsQueuedWithSeparator) {
    Shortcut("home/Favorites/links.url/inner.url");
    EXPECT_EQ(CollectFavorites(m_finder, 1, ""), 2);
    EXPECT_EQ(m_finder.found, (Texts{Path("home/Favorites/links.url/"),
                                     Path("home/Favorites/links.url/inner.url")}));
}

TEST_F(CollectFavoritesTest, NoShortcutAnywhereShowsNoFavoritesMessage) {
    Shortcut("home/Favorites/readme.txt");
    std::filesystem::create_directories(m_dir / "share/Favorites/empty");
    EXPECT_EQ(CollectFavorites(m_finder, 1, Path("home")), 0);
    EXPECT_EQ(m_messages.Messages(), Messages{Message(IDS_NO_FAVORITES)});
}

TEST_F(CollectFavoritesTest, MissingFavoritesFoldersAreReportedAndTheUserFolderStillSearched) {
    Shortcut("chosen/a.url");
    EXPECT_EQ(CollectFavorites(m_finder, 1, Path("chosen")), 1);
    EXPECT_EQ(m_finder.found, Texts{Path("chosen/a.url")});
    EXPECT_EQ(m_messages.Messages(), Messages{Message(IDS_FAVORITES_FOLDER_NOT_FOUND)});
}

TEST_F(CollectFavoritesTest, MissingFavoritesFoldersAloneGiveOnlyTheirMessage) {
    EXPECT_EQ(CollectFavorites(m_finder, 1, ""), 0);
    EXPECT_EQ(m_messages.Messages(), Messages{Message(IDS_FAVORITES_FOLDER_NOT_FOUND)});
}

TEST_F(CollectFavoritesTest, OneFavoritesFolderIsEnoughToSearchWithoutMessage) {
    Shortcut("share/Favorites/common.url");
    EXPECT_EQ(CollectFavorites(m_finder, 1, ""), 1);
    EXPECT_EQ(m_finder.found, Texts{Path("share/Favorites/common.url")});
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CollectFavoritesTest, TurnsCollectingBackOn) {
    Shortcut("home/Favorites/a.url");
    m_finder.collect = false;
    EXPECT_EQ(CollectFavorites(m_finder, 1, ""), 1);
    EXPECT_EQ(m_finder.found, Texts{Path("home/Favorites/a.url")});
}

} // namespace
