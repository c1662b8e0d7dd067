/*
 * Checks the lines that BuildSettingsSummary appends for a set of settings: which lines appear,
 * their order, and the indented folder and HTML lines that depend on a flag. The fixture points
 * HOME at a temporary folder with a Favorites folder in it, so the default folder line names a
 * known path. The order is the default folder, the user folder, the output folder, the file
 * manager line, HTML analysis with its two indented lines, the log, the connection count and the
 * timeout.
 */
#include "settings/favicon_settings.h"
#include "support/scoped_env.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Summary(const FaviconSettings& settings) {
    std::vector<std::string> lines;
    settings.BuildSettingsSummary(lines);
    return lines;
}

class SettingsSummary : public testing::Test {
protected:
    SettingsSummary() { std::filesystem::create_directories(m_home / "Favorites"); }
    std::string Favorites() const { return (m_home / "Favorites").string(); }

private:
    test::TempDir m_home;
    // Declared after m_home because members are built in declaration order and this one reads
    // m_home's path.
    test::ScopedEnv m_homeVariable{"HOME", m_home.Path().string()};
};

// Eleven lines: the default folder is on, so its path follows it; the user and output folders are
// off, so neither shows a path; and HTML analysis is on, which adds its two indented lines.
TEST_F(SettingsSummary, DefaultsGiveElevenLines) {
    EXPECT_EQ(Summary(FaviconSettings::Defaults()),
              (std::vector<std::string>{
                  "既定のお気に入りフォルダを対象とする",
                  " \"" + Favorites() + "\"",
                  "対象とするフォルダを指定しない",
                  "このフォルダにアイコンを保存しない",
                  "ファイルマネージャにアイコンを表示する",
                  "HTMLを解析してアイコンを取得する",
                  " お気に入りファイルにアイコンURLがあるときも解析する",
                  " 取得したアイコンをお気に入りに保存しない",
                  "ログファイルを作成しない",
                  "同時接続数：4",
                  "タイムアウト：10sec",
              }));
}

// The two extra lines are the paths of the user and output folders, each shown in double quotes.
TEST_F(SettingsSummary, EveryFlagOnGivesThirteenLines) {
    FaviconSettings settings = FaviconSettings::Defaults();
    settings.UseUserFolder = 1;
    settings.UserFolder = "/home/u/links/";
    settings.UseOutputFolder = 5; // any non-zero value is on
    settings.OutputFolder = "/tmp/icons";
    settings.AnalyzeHtml = 1;
    settings.SaveFaviconURL = 1;
    settings.CreateLog = 1;
    settings.Connect = 16;
    settings.Timeout = 600;
    EXPECT_EQ(Summary(settings), (std::vector<std::string>{
                                     "既定のお気に入りフォルダを対象とする",
                                     " \"" + Favorites() + "\"",
                                     "対象とするフォルダを指定する",
                                     " \"/home/u/links/\"",
                                     "このフォルダにアイコンを保存する",
                                     " \"/tmp/icons\"",
                                     "ファイルマネージャにアイコンを表示する",
                                     "HTMLを解析してアイコンを取得する",
                                     " お気に入りファイルにアイコンURLがあるときも解析する",
                                     " 取得したアイコンをお気に入りに保存する",
                                     "ログファイルを作成する",
                                     "同時接続数：16",
                                     "タイムアウト：600sec",
                                 }));
}

TEST_F(SettingsSummary, SubordinateHtmlLinesFollowAnalyzeHtmlOnly) {
    struct Case {
        std::int32_t analyzeHtml;
        std::int32_t analyzeFound;
        std::int32_t saveFaviconUrl;
        std::vector<std::string> htmlLines;
    };
    // With AnalyzeHtml off, the other two HTML flags are ignored and one line replaces three. With
    // it on, each indented line follows its own flag.
    const Case cases[] = {
        {0, 1, 1, {"HTMLを解析してアイコンを取得しない"}},
        {0, 0, 0, {"HTMLを解析してアイコンを取得しない"}},
        {1,
         0,
         0,
         {"HTMLを解析してアイコンを取得する",
          " お気に入りファイルにアイコンURLがあるときも解析しない",
          " 取得したアイコンをお気に入りに保存しない"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.analyzeHtml << c.analyzeFound << c.saveFaviconUrl);
        FaviconSettings settings = FaviconSettings::Defaults();
        // Turning the default folder off drops its path line, so the user folder's path is at
        // index 2 and the HTML lines start at index 5.
        settings.DefaultFolder = 0;
        settings.UseUserFolder = 1;
        settings.AnalyzeHtml = c.analyzeHtml;
        settings.AnalyzeFound = c.analyzeFound;
        settings.SaveFaviconURL = c.saveFaviconUrl;
        const std::vector<std::string> lines = Summary(settings);
        // Without the default folder: 1001, 1002, the empty user folder, 1017, the file manager
        // line, then HTML lines.
        ASSERT_EQ(lines.size(), 5 + c.htmlLines.size() + 3);
        EXPECT_EQ(lines[0], "既定のお気に入りフォルダを対象としない");
        EXPECT_EQ(lines[2], " \"\"") << "an empty user folder shows two double quotes";
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end() - 3), c.htmlLines);
    }
}

TEST_F(SettingsSummary, FileManagerLineFollowsItsFlagAfterTheOutputFolder) {
    struct Case {
        std::int32_t useOutputFolder;
        std::int32_t showFileManagerIcon;
        std::size_t index;
        std::string line;
    };
    // When the output folder is on, its path line pushes the file manager line from index 4 to 5.
    // The HTML line must follow the file manager line directly.
    const Case cases[] = {
        {0, 1, 4, "ファイルマネージャにアイコンを表示する"},
        {0, 0, 4, "ファイルマネージャにアイコンを表示しない"},
        {1, 7, 5, "ファイルマネージャにアイコンを表示する"},
        {1, 0, 5, "ファイルマネージャにアイコンを表示しない"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useOutputFolder << c.showFileManagerIcon);
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.UseOutputFolder = c.useOutputFolder;
        settings.ShowFileManagerIcon = c.showFileManagerIcon;
        const std::vector<std::string> lines = Summary(settings);
        ASSERT_GT(lines.size(), c.index + 1);
        EXPECT_EQ(lines[c.index], c.line);
        EXPECT_EQ(lines[c.index + 1].rfind("HTMLを解析", 0), 0u) << lines[c.index + 1];
    }
}

// This test has no fixture, so HOME has no Favorites folder, yet the second line still names
// HOME/Favorites.
TEST(SettingsSummaryWithoutFavorites, NamesTheFolderThatWillBeSearchedBeforeItExists) {
    test::TempDir home;
    test::ScopedEnv homeVariable("HOME", home.Path().string());
    EXPECT_EQ(Summary(FaviconSettings::Defaults())[1],
              " \"" + (home / "Favorites").string() + "\"");
}

TEST_F(SettingsSummary, AppendsToTheCallersLines) {
    std::vector<std::string> lines = {"kept"};
    FaviconSettings::Defaults().BuildSettingsSummary(lines);
    // Eleven lines appended after the caller's one give twelve.
    EXPECT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "kept");
}

} // namespace
