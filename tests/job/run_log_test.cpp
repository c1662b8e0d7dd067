/*
 * Tests the run log against a fake world whose clock moves only inside its callbacks, so every
 * time and duration written is known. The first test checks the time formatting helpers. The
 * RunLogTest fixture then runs whole jobs and compares the log text, covering its frame and item
 * lines, replacement on a second run, and silence when logging is off or impossible. It also
 * covers owner-only permissions, a FIFO at the log path, closing before the end notification,
 * lines from concurrent workers and escaping of control characters. Lines and Header build the
 * expected text in the CRLF form the log uses.
 */
#include "job/favicon_messages.h"
#include "job/log_time_format.h"
#include "job_harness.h"
#include "support/planted_fifo.h"
#include "support/recording_message_sink.h"
#include "support/scoped_env.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <ctime>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr std::time_t START = 1700000000; // 2023/11/14 22:13:20 UTC

// Local time is UTC while it lives, so that the written times are known.
class ScopedUtc {
public:
    // tzset makes the C library reread TZ, so local time conversions see UTC from here on.
    ScopedUtc() : m_env("TZ", "UTC") { tzset(); }
    ~ScopedUtc() { tzset(); }
    ScopedUtc(const ScopedUtc&) = delete;
    ScopedUtc& operator=(const ScopedUtc&) = delete;

private:
    test::ScopedEnv m_env;
};

// Each line, the last one included, ends with CRLF, to match a log that ends with a line end.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

std::vector<std::string> Header(const FaviconSettings& settings, const std::string& time) {
    std::vector<std::string> lines = {"# 処理開始しました [" + time + "]",
                                      "#  以下の設定にて検索・取得します", "#---ここから---"};
    // The settings summary goes between the opening lines and the closing marker.
    settings.BuildSettingsSummary(lines);
    lines.push_back("#---ここまで---");
    return lines;
}

TEST(LogTimeFormat, WritesTimeRunDurationAndItemDuration) {
    const ScopedUtc utc;
    EXPECT_EQ(FormatLogTime(START), "2023/11/14 22:13:20");
    EXPECT_EQ(FormatLogTime(0), "1970/01/01 00:00:00");
    struct Case {
        std::time_t elapsed;
        const char* run;
        const char* item;
    };
    // Run durations wrap hours at 24, so 25 hours shows as (01:00:00). Item durations keep only
    // the seconds within a minute, so 75 s shows as (15sec). A negative span shows as zero in
    // both.
    const Case cases[] = {
        {0, "(00:00:00)", "(00sec)"},     {75, "(00:01:15)", "(15sec)"},
        {3723, "(01:02:03)", "(03sec)"},  {25 * 3600, "(01:00:00)", "(00sec)"},
        {86399, "(23:59:59)", "(59sec)"}, {-5, "(00:00:00)", "(00sec)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(FormatRunDuration(START, START + c.elapsed), c.run);
        EXPECT_EQ(FormatItemDuration(START, START + c.elapsed), c.item);
    }
}

// A favorites folder and a fake world with a clock that moves only when told.
class RunLogTest : public ::testing::Test {
protected:
    // Every time logged before a callback moves the clock is START.
    RunLogTest() { world.clock = START; }

    FaviconSettings Settings() const {
        FaviconSettings settings = test::SettingsFor(Favorites());
        settings.CreateLog = 1;
        return settings;
    }
    fs::path Favorites() const { return m_dir / "Favorites"; }
    fs::path LogFile() const { return m_dir / "qelvari.log"; }

    // Declared first, so TZ is already UTC when the other members are built and still UTC while
    // they are destroyed.
    const ScopedUtc m_utc;
    test::TempDir m_dir;
    test::FakeWorld world;
    test::RecordingMessageSink messages;
};

TEST_F(RunLogTest, RunIsLoggedLineByLineWithItsTimes) {
    test::WriteShortcut(Favorites() / "a.url", "http://page-a/");
    test::WriteShortcut(Favorites() / "b.url", "http://page-b/");
    test::WriteShortcut(Favorites() / "c.url", "http://page-c/", "http://page-a/icon.ico");
    test::WriteShortcut(Favorites() / "d.url", "http://page-d/");
    world.pages["http://page-a/"] = {2, "http://page-a/icon.ico"};
    world.pages["http://page-d/"] = {3, "http://page-d/favicon.ico"};
    world.icons = {"http://page-a/icon.ico"};
    world.duringAnalysis = [this](const std::string&) { world.clock += 75; };
    world.duringDownload = [this](const std::string& iconUrl) {
        world.clock += iconUrl == "http://page-a/icon.ico" ? 3723 : 86400;
    };
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;

    test::RunJob(settings, world.Services(LogFile()));

    // The analyses of a, b and d add 3 × 75 = 225 s and the two downloads add 3723 + 86400 s,
    // 90348 s in all. That is 25:05:48, logged as (01:05:48). Item lines show 75 s as 15sec, 3723
    // s as 03sec and d's 86400 s as 00sec.
    std::vector<std::string> expected = Header(settings, "2023/11/14 22:13:20");
    for (const char* line : {
             "お気に入りの取得を開始しました[2023/11/14 22:13:20]",
             "お気に入りの取得を完了しました[2023/11/14 22:13:20]",
             "お気に入りアイコンの取得を開始しました[2023/11/14 22:13:20]",
             "FavURL: http://page-a/ -> Found!!(15sec)",
             "IconURL: http://page-a/icon.ico -> Download(03sec)",
             "FavURL: http://page-b/ -> Favicon URL Not Exist(15sec)",
             "FavURL: http://page-d/ -> Guess(15sec)",
             "IconURL: http://page-d/favicon.ico -> NotFound(00sec)",
             "お気に入りアイコンの取得を完了しました[2023/11/15 23:19:08]",
             "# 処理終了しました [2023/11/15 23:19:08](01:05:48)",
         }) {
        expected.push_back(line);
    }
    EXPECT_EQ(test::ReadFile(LogFile()), Lines(expected));
}

TEST_F(RunLogTest, RunWithoutFavoritesLogsItsFrameOnly) {
    fs::create_directories(Favorites());

    test::RunJob(Settings(), world.Services(LogFile()));

    // With no favorites, no icon phase is logged and the run takes no time.
    std::vector<std::string> expected = Header(Settings(), "2023/11/14 22:13:20");
    expected.push_back("お気に入りの取得を開始しました[2023/11/14 22:13:20]");
    expected.push_back("お気に入りの取得を完了しました[2023/11/14 22:13:20]");
    expected.push_back("# 処理終了しました [2023/11/14 22:13:20](00:00:00)");
    EXPECT_EQ(test::ReadFile(LogFile()), Lines(expected));
}

TEST_F(RunLogTest, SecondRunReplacesTheFirstRunsLog) {
    test::WriteShortcut(Favorites() / "a.url", "", "http://page-a/icon.ico");
    test::RunJob(Settings(), world.Services(LogFile()));
    // The first run must log an item, so the absence of one after the second run shows that the
    // file was replaced.
    ASSERT_NE(test::ReadFile(LogFile()).find("IconURL: "), std::string::npos);
    fs::remove(Favorites() / "a.url");

    test::RunJob(Settings(), world.Services(LogFile()));

    const std::string log = test::ReadFile(LogFile());
    EXPECT_EQ(log.find("IconURL: "), std::string::npos) << log;
    // find and rfind agree only when the start line occurs exactly once.
    EXPECT_EQ(log.find("# 処理開始しました"), log.rfind("# 処理開始しました")) << log;
}

TEST_F(RunLogTest, LogOffTouchesNoFile) {
    test::WriteShortcut(Favorites() / "a.url", "", "http://page-a/icon.ico");
    const fs::path existing = m_dir / "existing.log";
    test::WriteFile(existing, "an earlier run\r\n");
    // Checking the write time also catches a rewrite with the same content.
    const fs::file_time_type written = fs::last_write_time(existing);
    FaviconSettings settings = Settings();
    settings.CreateLog = 0;

    // One run points at an existing file, the other at a path where no file exists.
    test::RunJob(settings, world.Services(existing));
    test::RunJob(settings, world.Services(LogFile()));

    EXPECT_EQ(test::ReadFile(existing), "an earlier run\r\n");
    EXPECT_EQ(fs::last_write_time(existing), written);
    EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(RunLogTest, LogThatCannotBeCreatedLeavesTheRunUnchangedAndSilent) {
    test::WriteShortcut(Favorites() / "a.url", "", "http://page-a/icon.ico");
    world.icons = {"http://page-a/icon.ico"};
    FaviconSettings unlogged = Settings();
    unlogged.CreateLog = 0;
    // A run with logging off gives the notifications that the logged run must reproduce exactly.
    const test::JobOutcome expected = test::RunJob(unlogged, world.Services(LogFile()));

    const fs::path unreachable = m_dir / "no-such-folder" / "qelvari.log";
    const test::JobOutcome outcome = test::RunJob(Settings(), world.Services(unreachable));

    EXPECT_EQ(outcome.notifications, expected.notifications);
    EXPECT_EQ(outcome.found, 1);
    // The log's missing folder must not be created either.
    EXPECT_FALSE(fs::exists(unreachable.parent_path()));
    EXPECT_TRUE(messages.Messages().empty());
}

// The log lists the address of every favorite; a permissive umask must not show it to others.
TEST_F(RunLogTest, NewLogIsReadableByItsOwnerOnly) {
    test::WriteShortcut(Favorites() / "a.url", "", "http://page-a/icon.ico");
    // Under umask 022 a file created with ordinary permissions would be readable by group and
    // others.
    const mode_t previous = ::umask(022);

    test::RunJob(Settings(), world.Services(LogFile()));

    ::umask(previous);
    EXPECT_EQ(fs::status(LogFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Whoever may write the log's folder could plant a FIFO at its name; the run goes on unlogged
// instead of waiting for a reader for ever.
TEST_F(RunLogTest, FifoAtTheLogsNameDoesNotHoldTheRun) {
    test::WriteShortcut(Favorites() / "a.url", "", "http://page-a/icon.ico");
    world.icons = {"http://page-a/icon.ico"};
    std::future<test::JobOutcome> run;
    // The FIFO has no reader, so opening it for writing in blocking mode would wait for ever.
    const test::PlantedFifo fifo(LogFile());

    // Runs on another thread so that the test can give up after five seconds instead of hanging.
    run = std::async(std::launch::async,
                     [&] { return test::RunJob(Settings(), world.Services(LogFile())); });

    ASSERT_EQ(run.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const test::JobOutcome outcome = run.get();
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.found, 1);
}

TEST_F(RunLogTest, LogIsClosedBeforeTheOwnerHearsOfTheEnd) {
    fs::create_directories(Favorites());
    std::string logAtEnd;
    // Starts true so that the test fails if the end notification never arrives.
    bool logOpenAtEnd = true;

    test::RunJob(Settings(), world.Services(LogFile()), {},
                 [&](NFaviconExchange&, const tarn::Notification& notification) {
                     if (notification.message != WM_FAVICON_END) {
                         return;
                     }
                     // The log read at this moment must already hold the closing line.
                     logAtEnd = test::ReadFile(LogFile());
                     logOpenAtEnd = false;
                     // Each entry of /proc/self/fd links to what its descriptor refers to; the
                     // error_code form keeps an entry that vanishes meanwhile from throwing.
                     for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
                         std::error_code error;
                         logOpenAtEnd |= fs::read_symlink(fd.path(), error) == LogFile();
                     }
                 });

    EXPECT_NE(logAtEnd.find("# 処理終了しました"), std::string::npos) << logAtEnd;
    EXPECT_FALSE(logOpenAtEnd);
}

// Two workers overlap: a's page analysis takes 10 s, and a's download opens its line while b's
// analysis, opened at the start, is still running. Each line must carry its own result and
// its own duration.
TEST_F(RunLogTest, EachWorkerWritesItsOwnWholeLineWithItsOwnDuration) {
    test::WriteShortcut(Favorites() / "a.url", "http://page-a/");
    test::WriteShortcut(Favorites() / "b.url", "http://page-b/");
    world.pages["http://page-a/"] = {2, "http://page-a/icon.ico"};
    world.icons = {"http://page-a/icon.ico"};
    std::promise<void> bOpened;
    std::promise<void> aDownloading;
    std::shared_future<void> bOpenedSeen = bOpened.get_future().share();
    std::shared_future<void> aDownloadingSeen = aDownloading.get_future().share();
    // b's analysis signals bOpened and then waits for a's download, while a's analysis waits for
    // that signal before moving the clock 10 s. So both analyses span the 10 s, while a's download
    // starts after it and takes no time. The 20-second waits keep a broken run from hanging.
    world.duringAnalysis = [&](const std::string& page) {
        if (page == "http://page-a/") {
            EXPECT_EQ(bOpenedSeen.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            world.clock += 10;
        } else {
            bOpened.set_value();
            EXPECT_EQ(aDownloadingSeen.wait_for(std::chrono::seconds(20)),
                      std::future_status::ready);
        }
    };
    world.duringDownload = [&](const std::string&) { aDownloading.set_value(); };
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;
    // Two workers let both analyses run at once, which the promises above rely on.
    settings.Connect = 2;

    test::RunJob(settings, world.Services(LogFile()));

    std::multiset<std::string> items;
    std::istringstream log(test::ReadFile(LogFile()));
    // getline splits at LF, so each kept line still ends in the CR of its CRLF.
    for (std::string line; std::getline(log, line);) {
        if (line.starts_with("FavURL") || line.starts_with("IconURL")) {
            items.insert(line);
        }
    }
    EXPECT_EQ(items, (std::multiset<std::string>{
                         "FavURL: http://page-a/ -> Found!!(10sec)\r",
                         "FavURL: http://page-b/ -> Favicon URL Not Exist(10sec)\r",
                         "IconURL: http://page-a/icon.ico -> Download(00sec)\r",
                     }));
}

TEST_F(RunLogTest, ControlCharactersInUrlsCannotForgeLines) {
    const std::string page = "http://page/\x1b[2J";
    const std::string icon = "http://evil/a.ico\r\nIconURL: http://forged/ -> Download(00sec)";
    test::WriteShortcut(Favorites() / "a.url", page);
    world.pages[page] = {2, icon};
    world.icons = {icon};
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;

    test::RunJob(settings, world.Services(LogFile()));

    const std::string log = test::ReadFile(LogFile());
    // ESC is written as %1B and CR LF as %0D%0A, so the forged text stays inside the real IconURL
    // line, and that line still ends with its own result.
    EXPECT_NE(log.find("\r\nFavURL: http://page/%1B[2J -> Found!!(00sec)\r\n"
                       "IconURL: http://evil/a.ico%0D%0AIconURL: http://forged/ -> "
                       "Download(00sec) -> Download(00sec)\r\n"),
              std::string::npos)
        << log;
}

TEST_F(RunLogTest, ManyWorkersNeverSplitTheTextOfOneNotification) {
    constexpr int FAVORITES = 200;
    for (int i = 0; i < FAVORITES; ++i) {
        const std::string page = "http://page" + std::to_string(i) + "/";
        test::WriteShortcut(Favorites() / ("f" + std::to_string(i) + ".url"), page);
        // Every page links its own favicon.ico, and the item pattern below accepts only Found!! or
        // NotFound with 00sec.
        world.pages[page] = {2, page + "favicon.ico"};
    }
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;
    settings.Connect = 16;

    test::RunJob(settings, world.Services(LogFile()));

    const std::string log = test::ReadFile(LogFile());
    const std::string headerEnd = "#---ここまで---\r\n";
    const std::size_t body = log.find(headerEnd);
    ASSERT_NE(body, std::string::npos);
    // The body must be a sequence of whole pieces, each the text of one notification.
    const std::regex piece("(お気に入り(アイコン)?の取得を(開始|完了)しました\\[[0-9/: ]+\\]\r\n)|"
                           "(FavURL: http://page([0-9]+)/ -> )|(IconURL: http://page[0-9]+/"
                           "favicon\\.ico -> )|((Found!!|NotFound)\\(00sec\\)\r\n)|"
                           "(# 処理終了しました \\[[0-9/: ]+\\]\\(00:00:00\\)\r\n)");
    // The pattern's alternatives are whole notification texts, with a FavURL or IconURL prefix
    // separate from its result, so other pieces may fall between the two but nothing may cut into
    // one. Group 5 is the page number, counted here.
    std::map<std::string, int> pagesLogged;
    auto position = log.cbegin() + static_cast<std::ptrdiff_t>(body + headerEnd.size());
    std::smatch match;
    while (position != log.cend()) {
        // match_continuous anchors each match at position, so any byte that does not begin a whole
        // piece fails; the message shows up to 80 of the following characters.
        ASSERT_TRUE(std::regex_search(position, log.cend(), match, piece,
                                      std::regex_constants::match_continuous))
            << std::string(position, std::min(log.cend(), position + 80));
        if (match[5].matched) {
            ++pagesLogged[match[5].str()];
        }
        position = match[0].second;
    }
    // Each of the 200 pages must appear in exactly one FavURL piece.
    EXPECT_EQ(pagesLogged.size(), static_cast<std::size_t>(FAVORITES));
    for (const auto& [page, count] : pagesLogged) {
        EXPECT_EQ(count, 1) << page;
    }
}

} // namespace
