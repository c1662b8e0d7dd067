#include "job/write_back_failure_text.h"
#include "job_harness.h"
#include "support/private_namespaces.h"
#include "support/recording_message_sink.h"
#include "support/scoped_env.h"
#include "tarn/profile/private_profile.h"
#include "testkit/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr int FAVORITES = 3;

std::string PageUrl(int i) {
    return "http://page-" + std::to_string(i) + "/";
}

// Favorites whose pages link their icons, and a run that writes the links back.
class WriteBackTest : public ::testing::Test {
protected:
    void AddFavorites(const fs::path& folder) {
        for (int i = 0; i < FAVORITES; ++i) {
            test::WriteShortcut(folder / (std::to_string(i) + ".url"), PageUrl(i));
            world.pages[PageUrl(i)] = {2, PageUrl(i) + "icon.ico"};
        }
    }

    test::JobOutcome Run(const fs::path& favorites) {
        FaviconSettings settings = test::SettingsFor(favorites);
        settings.AnalyzeHtml = 1;
        settings.SaveFaviconURL = 1;
        settings.CreateLog = 1;
        settings.Connect = 2;
        return test::RunJob(settings, world.Services(LogFile()));
    }

    fs::path LogFile() const { return m_dir / "qelvari.log"; }

    test::TempDir m_dir;
    test::FakeWorld world;
    test::RecordingMessageSink messages;
};

// Before, a write-back that failed went unnoticed: the user believed the links recorded.
TEST_F(WriteBackTest, FailureIsToldOnceARunWithThePathAndTheReason) {
    const fs::path favorites = m_dir / "Favorites";
    AddFavorites(favorites);
    std::vector<std::string> expected;
    for (int i = 0; i < FAVORITES; ++i) {
        const fs::path file = favorites / (std::to_string(i) + ".url");
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        expected.push_back(WriteBackFailureText(file.string(), EACCES));
    }

    Run(favorites);

    const std::vector<std::string> told = messages.Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(std::ranges::find(expected, told[0]), expected.end()) << told[0];
    const std::string log = test::ReadFile(LogFile());
    EXPECT_NE(log.find(told[0]), std::string::npos) << log;
    EXPECT_EQ(log.find(told[0]), log.rfind(told[0]));
}

// Another user who may write the favorites folder swapped a favorite for a link to one of the
// victim's files while its page was fetched: the write-back, which opened the name again and
// followed links, appended a section and a line the page chose to that file.
TEST_F(WriteBackTest, AFavoriteSwappedForALinkDuringItsFetchIsNotWritten) {
    const fs::path favorites = m_dir / "Favorites";
    AddFavorites(favorites);
    const fs::path victim = m_dir / "bashrc";
    const std::string victimText = "alias ls='ls --color'\n";
    test::WriteFile(victim, victimText);
    const fs::path swapped = favorites / "0.url";
    world.duringAnalysis = [&](const std::string& pageUrl) {
        if (pageUrl == PageUrl(0)) {
            fs::remove(swapped);
            fs::create_symlink(victim, swapped);
        }
    };

    Run(favorites);

    EXPECT_EQ(test::ReadFile(victim), victimText);
    EXPECT_TRUE(fs::is_symlink(swapped));
    EXPECT_EQ(messages.Messages(),
              std::vector<std::string>{WriteBackFailureText(swapped.string(), ESTALE)});
    for (int i = 1; i < FAVORITES; ++i) {
        EXPECT_NE(test::ReadFile(favorites / (std::to_string(i) + ".url")).find("IconFile="),
                  std::string::npos);
    }
}

// A bind mount shares the file system of the program's staging folder but refuses links and
// renames from it; every write-back failed there.
TEST_F(WriteBackTest, ReachesShortcutsOnABindMount) {
    const test::ScopedEnv cache("XDG_CACHE_HOME", (m_dir / "cache").string());
    const std::string skipped = test::RunInPrivateNamespaces(false, [&] {
        const fs::path real = m_dir / "real";
        const fs::path favorites = m_dir / "Favorites";
        fs::create_directories(real);
        fs::create_directories(favorites);
        AddFavorites(real);
        test::BindMount(real, favorites);

        Run(favorites);

        for (int i = 0; i < FAVORITES; ++i) {
            EXPECT_EQ(tarn::GetPrivateProfileString("InternetShortcut", "IconFile", "", 8192,
                                                    real / (std::to_string(i) + ".url")),
                      PageUrl(i) + "icon.ico");
        }
        EXPECT_TRUE(messages.Messages().empty());
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << "A bind mount needs a private mount namespace, as root: " << skipped;
    }
}

} // namespace
