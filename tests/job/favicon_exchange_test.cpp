/*
 * Drives NFaviconExchange through test::RunJob against a FakeWorld that supplies pages, icons,
 * downloads and browsers, and checks the notifications raised, the counts, the exit codes and the
 * messages shown to the user. The JobTest fixture gives each test a temporary folder, a world and
 * a message sink. Hooks in the world (duringAnalysis, duringDownload, duringWait) and the
 * callbacks passed to RunJob let a test hold workers or raise m_bStop at one exact point of a run.
 * The cases cover how workers share one icon download, how a stop or an exception drops only the
 * favorite in hand, and how failed thread setup or browser creation is reported.
 */
#include "job/browser_missing_text.h"
#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "job/log_time_format.h"
#include "job_harness.h"
#include "res/string_table.h"
#include "support/recording_message_sink.h"
#include "support/unprivileged_files.h"
#include "testkit/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>

namespace {

using tarn::EXCHANGE_SIGNATURE;
using tarn::Notification;
using Notifications = std::vector<Notification>;

// Status and Item notifications carry their code in wParam, plus either an integer or a text
// parameter, under WM_FAVICON_STATUS or WM_FAVICON_ITEM.
Notification Status(std::uintptr_t code, std::intptr_t parameter = 0) {
    return Notification(WM_FAVICON_STATUS, code, parameter);
}

Notification Status(std::uintptr_t code, const std::string& text) {
    return Notification(WM_FAVICON_STATUS, code, text);
}

Notification Item(std::uintptr_t code, std::intptr_t parameter) {
    return Notification(WM_FAVICON_ITEM, code, parameter);
}

Notification Item(std::uintptr_t code, const std::string& text) {
    return Notification(WM_FAVICON_ITEM, code, text);
}

// The frame of every run that reports at all: EXCHANGE_SIGNATURE in wParam and zero as the
// parameter.
const Notification BEGIN(WM_FAVICON_BEGIN, EXCHANGE_SIGNATURE, 0);
const Notification END(WM_FAVICON_END, EXCHANGE_SIGNATURE, 0);

// Zero-pads the number to three digits, for example 7 gives "fav007.url", so the names of up to a
// thousand favorites all have the same length.
std::string Name(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "fav%03d.url", number);
    return name;
}

// A folder of favorites and the fake world their pages and icons live in.
class JobTest : public ::testing::Test {
protected:
    std::filesystem::path Favorites() const { return m_dir / "Favorites"; }
    FaviconSettings Settings() const { return test::SettingsFor(Favorites()); }
    // The world's services, writing their log into the test's own folder.
    JobServices Services() { return world.Services(m_dir / "qelvari.log"); }

    // Favorites whose shortcut files name their icon URL; the icons of even numbers download.
    void AddFavoritesWithIcons(int count, int favoritesPerIcon) {
        for (int i = 0; i < count; ++i) {
            const std::string icon =
                "http://site" + std::to_string(i / favoritesPerIcon) + "/i.ico";
            test::WriteShortcut(Favorites() / Name(i), "http://page/" + std::to_string(i), icon);
            if (i / favoritesPerIcon % 2 == 0) {
                world.icons.insert(icon);
            }
        }
    }

    test::TempDir m_dir;
    test::FakeWorld world;
    // Records the messages shown to the user during the test.
    test::RecordingMessageSink messages;
};

TEST_F(JobTest, NormalRunRaisesTheProtocolInOrder) {
    test::WriteShortcut(Favorites() / "a.url", "http://site-a/");
    test::WriteShortcut(Favorites() / "b.url", "http://site-b/");
    test::WriteShortcut(Favorites() / "c.url", "http://site-c/", "http://site-a/icon.ico");
    test::WriteShortcut(Favorites() / "d.url", "http://site-d/");
    // The number set for a page comes back as the parameter of its STATUS_ANALYZE_END. site-b has
    // no entry and reports 0.
    world.pages["http://site-a/"] = {2, "http://site-a/icon.ico"};
    world.pages["http://site-d/"] = {3, "http://site-d/favicon.ico"};
    world.icons = {"http://site-a/icon.ico"};
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;

    const test::JobOutcome outcome = test::RunJob(settings, Services());

    // The trace of the four favorites. a is analysed and its icon downloads (END 1). b is
    // analysed, finds nothing, and starts no download. c names site-a's icon, which is already
    // known, so it gets only ITEM_DONE. d is analysed and its guess fails (END 0). That gives
    // found 2 (a and c) and notFound 2 (b and d).
    const Notifications expected = {
        BEGIN,
        Status(STATUS_COLLECT_BEGIN),
        Status(STATUS_COLLECT_END),
        Status(STATUS_ICONS_BEGIN),
        Status(STATUS_ANALYZE_BEGIN, "http://site-a/"),
        Status(STATUS_ANALYZE_END, 2),
        Item(ITEM_DOWNLOAD_BEGIN, "http://site-a/icon.ico"),
        Item(ITEM_DOWNLOAD_END, 1),
        Status(STATUS_ITEM_DONE),
        Status(STATUS_ANALYZE_BEGIN, "http://site-b/"),
        Status(STATUS_ANALYZE_END, 0),
        Status(STATUS_ITEM_DONE),
        Status(STATUS_ITEM_DONE),
        Status(STATUS_ANALYZE_BEGIN, "http://site-d/"),
        Status(STATUS_ANALYZE_END, 3),
        Item(ITEM_DOWNLOAD_BEGIN, "http://site-d/favicon.ico"),
        Item(ITEM_DOWNLOAD_END, 0),
        Status(STATUS_ITEM_DONE),
        Status(STATUS_ICONS_END),
        END,
    };
    EXPECT_EQ(outcome.notifications, expected);
    EXPECT_EQ(outcome.result, JOB_DONE);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.favorites, 4);
    EXPECT_EQ(outcome.processed, 4);
    EXPECT_EQ(outcome.found, 2);
    EXPECT_EQ(outcome.notFound, 2);
    // The icon goes to the browser once, although two favorites use it.
    EXPECT_EQ(world.Navigations(), std::vector<std::string>{"http://site-a/icon.ico"});
    EXPECT_EQ(world.Waits(), std::vector<std::uint32_t>{10000});
    EXPECT_EQ(world.BrowsersMade(), 1);
    EXPECT_TRUE(messages.Messages().empty());
}

// With the page analysed also for favorites that record an icon, a page that declared nothing
// put the guess beside the page in the recorded icon's place, and the recorded one was never
// tried when that guess did not come.
TEST_F(JobTest, ARecordedIconIsTriedBeforeTheRootGuessWhenThePageDeclaresNothing) {
    const std::string recorded = "http://cdn.example/recorded.ico";
    const std::string rootGuess = "http://site/favicon.ico";
    test::WriteShortcut(Favorites() / "a.url", "http://site/blog/post", recorded);
    // The analysis reports 3 with a guess beside the page that is not in world.icons. So that
    // download fails, and the recorded icon must come next, before the root guess.
    world.pages["http://site/blog/post"] = {3, "http://site/blog/favicon.ico", {{rootGuess, 3}}};
    world.icons = {recorded, rootGuess};
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;
    settings.AnalyzeFound = 1;
    settings.SaveFaviconURL = 1;

    const test::JobOutcome outcome = test::RunJob(settings, Services());

    EXPECT_EQ(outcome.found, 1);
    EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_STATUS, STATUS_ANALYZE_END),
              Notifications{Status(STATUS_ANALYZE_END, 3)});
    EXPECT_EQ(world.Downloads("http://site/blog/favicon.ico"), 1);
    EXPECT_EQ(world.Downloads(recorded), 1);
    EXPECT_EQ(world.Downloads(rootGuess), 0);
    // The shortcut already names it; a guess is never recorded.
    EXPECT_NE(test::ReadFile(Favorites() / "a.url").find("IconFile=" + recorded),
              std::string::npos);
}

// An empty Favorites folder ends the run right after collecting. The result is JOB_NO_FAVORITES
// with exit code 10, and no browser is made.
TEST_F(JobTest, RunWithoutFavoritesEndsAfterCollectingWithResult10) {
    std::filesystem::create_directories(Favorites());

    const test::JobOutcome outcome = test::RunJob(Settings(), Services());

    EXPECT_EQ(outcome.notifications, (Notifications{BEGIN, Status(STATUS_COLLECT_BEGIN),
                                                    Status(STATUS_COLLECT_END), END}));
    EXPECT_EQ(outcome.result, JOB_NO_FAVORITES);
    EXPECT_EQ(outcome.exitCode, 10u);
    EXPECT_EQ(world.BrowsersMade(), 0);
    EXPECT_EQ(messages.Messages(),
              std::vector<std::string>{std::string(LoadResString(IDS_NO_FAVORITES)) + "\n" +
                                       Favorites().string() + "/（お気に入りがありません）"});
}

TEST_F(JobTest, StopBeforeTheStartEndsWithResult1AndNoStatus) {
    AddFavoritesWithIcons(3, 1);

    // The callback gets the job before it runs. A stop raised there leaves only BEGIN and END, and
    // no favorite is collected.
    const test::JobOutcome outcome =
        test::RunJob(Settings(), Services(), [](NFaviconExchange& job) { job.m_bStop = true; });

    EXPECT_EQ(outcome.notifications, (Notifications{BEGIN, END}));
    EXPECT_EQ(outcome.result, JOB_STOPPED);
    EXPECT_EQ(outcome.exitCode, 1u);
    EXPECT_EQ(outcome.favorites, 0);
}

TEST_F(JobTest, StopDuringADownloadDropsTheFavoriteInHandAndTakesNoMore) {
    AddFavoritesWithIcons(10, 1);
    // Both workers are held inside a download while the owner raises the stop flag.
    std::mutex mutex;
    std::condition_variable changed;
    int inDownload = 0;
    bool released = false;
    // Each worker announces itself, then blocks inside its download until released is set.
    // inDownload counts the workers that are inside.
    world.duringDownload = [&](const std::string&) {
        std::unique_lock lock(mutex);
        ++inDownload;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    FaviconSettings settings = Settings();
    settings.Connect = 2;

    // On a download start, the owner waits up to ten seconds for both workers to be inside, then
    // raises the stop and releases them, so both downloads end after the stop.
    const test::JobOutcome outcome = test::RunJob(
        settings, Services(), {}, [&](NFaviconExchange& job, const Notification& notification) {
            if (notification.wParam != ITEM_DOWNLOAD_BEGIN) {
                return;
            }
            std::unique_lock lock(mutex);
            if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return inDownload == 2; })) {
                job.m_bStop = true;
                released = true;
                changed.notify_all();
            }
        });

    EXPECT_EQ(outcome.result, JOB_STOPPED);
    EXPECT_EQ(outcome.notifications.back(), END);
    // STATUS_ICONS_END is still raised before END when a run is stopped.
    EXPECT_EQ(outcome.notifications[outcome.notifications.size() - 2], Status(STATUS_ICONS_END));
    EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_ITEM, ITEM_DOWNLOAD_BEGIN).size(), 2u);
    EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_ITEM, ITEM_DOWNLOAD_END).size(), 0u);
    EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_STATUS, STATUS_ITEM_DONE).size(), 0u);
    // All ten were collected, but both favorites in hand were dropped and no other was taken, so
    // none was processed.
    EXPECT_EQ(outcome.favorites, 10);
    EXPECT_EQ(outcome.processed, 0);
    EXPECT_EQ(outcome.found + outcome.notFound, 0);
    EXPECT_TRUE(world.Navigations().empty());
}

TEST_F(JobTest, StopDuringAnAnalysisDropsTheFavoriteInHand) {
    AddFavoritesWithIcons(3, 1);
    FaviconSettings settings = Settings();
    settings.AnalyzeHtml = 1;
    settings.AnalyzeFound = 1;
    // The analysis, held until the owner has raised the stop flag, then finds nothing, as an
    // aborted one does; the icon URL of the shortcut file alone would still be downloaded.
    std::atomic<bool> stopRaised{false};
    // Polls every millisecond for the owner's stop and gives up after ten seconds. stopRaised is
    // atomic because it is written on the owner's thread.
    world.duringAnalysis = [&](const std::string&) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopRaised && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    const test::JobOutcome outcome = test::RunJob(
        settings, Services(), {}, [&](NFaviconExchange& job, const Notification& notification) {
            // The stop is raised at the first analysis, while that worker is still held in it.
            if (notification.message == WM_FAVICON_STATUS &&
                notification.wParam == STATUS_ANALYZE_BEGIN) {
                job.m_bStop = true;
                stopRaised = true;
            }
        });

    EXPECT_EQ(outcome.result, JOB_STOPPED);
    EXPECT_EQ(outcome.processed, 0);
    EXPECT_EQ(outcome.found + outcome.notFound, 0);
    EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_ITEM, ITEM_DOWNLOAD_BEGIN).size(), 0u);
}

TEST_F(JobTest, SecondFavoriteWithTheSameIconUrlIsCountedFromTheCache) {
    // Either way the icon is fetched once, and the second favorite takes the first one's result
    // from the cache: two found, or two not found.
    for (const bool downloads : {true, false}) {
        SCOPED_TRACE(downloads ? "download succeeds" : "download fails");
        test::TempDir dir;
        test::FakeWorld sameIcon;
        const std::string icon = "http://site/favicon.ico";
        test::WriteShortcut(dir / "Favorites" / "a.url", "http://site/a", icon);
        test::WriteShortcut(dir / "Favorites" / "b.url", "http://site/b", icon);
        if (downloads) {
            sameIcon.icons.insert(icon);
        }

        const test::JobOutcome outcome = test::RunJob(test::SettingsFor(dir / "Favorites"),
                                                      sameIcon.Services(dir / "qelvari.log"));

        EXPECT_EQ(
            outcome.notifications,
            (Notifications{BEGIN, Status(STATUS_COLLECT_BEGIN), Status(STATUS_COLLECT_END),
                           Status(STATUS_ICONS_BEGIN), Item(ITEM_DOWNLOAD_BEGIN, icon),
                           Item(ITEM_DOWNLOAD_END, downloads ? 1 : 0), Status(STATUS_ITEM_DONE),
                           Status(STATUS_ITEM_DONE), Status(STATUS_ICONS_END), END}));
        EXPECT_EQ(sameIcon.Downloads(icon), 1);
        EXPECT_EQ(outcome.found, downloads ? 2 : 0);
        EXPECT_EQ(outcome.notFound, downloads ? 0 : 2);
    }
}

TEST_F(JobTest, IconThatSixteenWorkersMeetAtOnceIsDownloadedOnce) {
    enum class Download { Succeeds, Fails, FirstThrows };
    struct Case {
        Download download;
        int downloads;
        std::int32_t processed;
        std::int32_t found;
        std::int32_t notFound;
    };
    // With FirstThrows, the first download throws after 200 ms, so its favorite is dropped (15
    // processed). A waiting worker takes the claim, and the second download succeeds for the other
    // 15. Only one ITEM_DOWNLOAD_END is raised in every case, because the download that throws
    // raises none.
    const Case cases[] = {{Download::Succeeds, 1, 16, 16, 0},
                          {Download::Fails, 1, 16, 0, 16},
                          // The claim dropped by the exception passes to a waiting worker.
                          {Download::FirstThrows, 2, 15, 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.download));
        test::TempDir dir;
        test::FakeWorld shared;
        const std::string icon = "http://site/favicon.ico";
        for (int i = 0; i < 16; ++i) {
            const std::string page = "http://site/" + std::to_string(i);
            test::WriteShortcut(dir / "Favorites" / Name(i), page);
            shared.pages[page] = {2, icon};
        }
        if (c.download != Download::Fails) {
            shared.icons.insert(icon);
        }
        // Every worker holds one favorite here until all sixteen do, so they all look the icon
        // up together, and the first download lasts long enough for the others to meet it.
        std::latch together(16);
        // The latch opens only when all sixteen analyses have arrived.
        shared.duringAnalysis = [&together](const std::string&) { together.arrive_and_wait(); };
        std::atomic<int> started{0};
        shared.duringDownload = [&](const std::string&) {
            // The atomic increment makes exactly one download the first. It sleeps 200 ms so the
            // others reach the icon while it is in flight.
            const bool first = started++ == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(first ? 200 : 0));
            if (first && c.download == Download::FirstThrows) {
                throw std::runtime_error("lost connection");
            }
        };
        FaviconSettings settings = test::SettingsFor(dir / "Favorites");
        settings.AnalyzeHtml = 1;
        settings.Connect = 16;

        const test::JobOutcome outcome = test::RunJob(settings, shared.Services(dir / "log"));

        EXPECT_EQ(shared.Downloads(icon), c.downloads);
        EXPECT_EQ(outcome.processed, c.processed);
        EXPECT_EQ(outcome.found, c.found);
        EXPECT_EQ(outcome.notFound, c.notFound);
        EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_ITEM, ITEM_DOWNLOAD_END).size(), 1u);
    }
}

TEST_F(JobTest, EveryFavoriteIsCountedOnceWithOneWorkerAndWithSixteen) {
    constexpr int FAVORITES = 320;
    constexpr int PER_ICON = 4;
    // 320 favorites at four per icon give 80 icons, and the even-numbered 40 of them download. So
    // 160 favorites are found and 160 are not.
    AddFavoritesWithIcons(FAVORITES, PER_ICON);
    for (const std::uint32_t connect : {1u, 16u}) {
        SCOPED_TRACE(connect);
        test::FakeWorld counted;
        counted.icons = world.icons;
        FaviconSettings settings = Settings();
        settings.Connect = connect;

        const test::JobOutcome outcome =
            test::RunJob(settings, counted.Services(m_dir / "qelvari.log"));

        EXPECT_EQ(outcome.result, JOB_DONE);
        EXPECT_EQ(outcome.favorites, FAVORITES);
        EXPECT_EQ(outcome.processed, FAVORITES);
        EXPECT_EQ(outcome.found, FAVORITES / 2);
        EXPECT_EQ(outcome.notFound, FAVORITES / 2);
        // One browser per worker, up to BROWSER_PAGES.
        EXPECT_EQ(counted.BrowsersMade(),
                  static_cast<int>(std::min(connect, NFaviconExchange::BROWSER_PAGES)));
        int downloads = 0;
        for (int icon = 0; icon < FAVORITES / PER_ICON; ++icon) {
            const int count = counted.Downloads("http://site" + std::to_string(icon) + "/i.ico");
            EXPECT_EQ(count, 1);
            downloads += count;
        }
        // One ITEM_DOWNLOAD_BEGIN for each real download, 80 in all, however many workers ran.
        EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_ITEM, ITEM_DOWNLOAD_BEGIN).size(),
                  static_cast<std::size_t>(downloads));
        EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_STATUS, STATUS_ITEM_DONE).size(),
                  static_cast<std::size_t>(FAVORITES));
    }
}

// An output folder the user could not write gave "0 found", and the messages named no folder:
// the run says once what is wrong with which folder and goes on without storing there.
TEST_F(JobTest, OutputFolderIsCheckedOnceBeforeTheIconPhase) {
    std::filesystem::create_directories(m_dir / "out");
    std::filesystem::create_directories(m_dir / "closed");
    // Owner can read and enter the folder but not write to it.
    std::filesystem::permissions(m_dir / "closed", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
    test::WriteFile(m_dir / "plain-file", "x");
    const std::string without = "アイコンの出力をせずに処理します。";
    const auto told = [&](const std::string& folder, const std::string& what) {
        return "指定された出力フォルダ（" + folder + "）" + what + without;
    };
    struct Case {
        const char* name;
        std::int32_t useOutputFolder;
        std::string outputFolder;
        std::string warning;
        std::int32_t saveFlag;
    };
    const std::string missing = (m_dir / "missing").string() + "/";
    const std::string plainFile = (m_dir / "plain-file").string();
    const std::string closed = (m_dir / "closed").string();
    // The save flag is 1 for an existing folder, with or without a closing separator, and for
    // empty folder text. A missing folder, a plain file or a closed folder gives a warning and
    // flag 0. Output off gives 0 and no warning, even for a missing path.
    const Case cases[] = {
        {"existing folder", 1, (m_dir / "out").string(), "", 1},
        {"existing folder with closing separator", 1, (m_dir / "out").string() + "/", "", 1},
        {"missing folder", 1, missing, told(missing, "が存在しません。"), 0},
        {"a file, not a folder", 1, plainFile, told(plainFile, "はフォルダではありません。"), 0},
        {"a folder closed to writing", 1, closed,
         told(closed, "に書き込めません（Permission denied）。"), 0},
        {"empty folder text", 1, "", "", 1},
        {"output off", 0, (m_dir / "missing").string(), "", 0},
    };
    const test::UnprivilegedFiles unprivileged;
    AddFavoritesWithIcons(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sink and world for each case, so each case's messages and save flags are checked
        // on their own.
        test::RecordingMessageSink sink;
        test::FakeWorld output;
        FaviconSettings settings = Settings();
        settings.UseOutputFolder = c.useOutputFolder;
        settings.OutputFolder = c.outputFolder;

        const test::JobOutcome outcome =
            test::RunJob(settings, output.Services(m_dir / "qelvari.log"));

        EXPECT_EQ(outcome.result, JOB_DONE);
        EXPECT_EQ(sink.Messages(), c.warning.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.warning});
        // The single favorite leaves one save flag.
        EXPECT_EQ(output.SaveFlags(), std::vector<std::int32_t>{c.saveFlag});
    }
}

TEST_F(JobTest, FailedThreadInitOnTheMasterReportsNothingAndExitsWith2) {
    AddFavoritesWithIcons(2, 1);
    // Every thread setup fails. The master's comes first, so nothing is reported, the exit code is
    // 2 and the result stays 0.
    test::ScopedThreadInitializer failing([] { return false; });

    const test::JobOutcome outcome = test::RunJob(Settings(), Services());

    EXPECT_TRUE(outcome.notifications.empty());
    EXPECT_EQ(outcome.exitCode, 2u);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(world.BrowsersMade(), 0);
    EXPECT_EQ(messages.Messages(),
              std::vector<std::string>{std::string(LoadResString(IDS_RUNTIME_MISSING))});
}

TEST_F(JobTest, FailedThreadInitOnOneWorkerLeavesTheOthersAtWork) {
    AddFavoritesWithIcons(20, 1);
    std::atomic<int> calls{0};
    // The master initialises first; the next thread to do so is a worker.
    test::ScopedThreadInitializer secondFails([&] { return calls++ != 1; });
    FaviconSettings settings = Settings();
    settings.Connect = 3;

    const test::JobOutcome outcome = test::RunJob(settings, Services());

    EXPECT_EQ(outcome.result, JOB_DONE);
    EXPECT_EQ(outcome.processed, 20);
    // The two remaining workers still make their browsers, up to BROWSER_PAGES, and all twenty
    // favorites are processed.
    EXPECT_EQ(world.BrowsersMade(),
              static_cast<int>(std::min(std::uint32_t{3}, NFaviconExchange::BROWSER_PAGES)));
    EXPECT_EQ(messages.Messages(),
              std::vector<std::string>{std::string(LoadResString(IDS_RUNTIME_MISSING))});
}

TEST_F(JobTest, WorkersWithoutABrowserStillObtainEveryIconAndTellTheUserOnce) {
    AddFavoritesWithIcons(6, 1);
    // No browser can be made. Downloads go on, so the even-numbered 3 of the 6 icons are found,
    // but nothing is navigated to.
    world.browserCreates = false;
    FaviconSettings settings = Settings();
    settings.Connect = 3;
    settings.CreateLog = 1;

    const test::JobOutcome outcome = test::RunJob(settings, Services());

    EXPECT_EQ(outcome.result, JOB_DONE);
    EXPECT_EQ(outcome.processed, 6);
    EXPECT_EQ(outcome.found, 3);
    EXPECT_EQ(outcome.notFound, 3);
    EXPECT_TRUE(world.Navigations().empty());
    const std::string told = BrowserMissingText(tarn::BrowserFailure::Other);
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{told});
    const std::string log = test::ReadFile(m_dir / "qelvari.log");
    // The first and last positions are equal, so the text is logged once. The next check proves it
    // is there, followed by the bracketed log time and a carriage return and line feed.
    EXPECT_EQ(log.find(told), log.rfind(told));
    EXPECT_NE(log.find(told + "[" + FormatLogTime(world.clock) + "]\r\n"), std::string::npos)
        << log;
}

// Waits up to two seconds for every icon of the world to have been downloaded.
bool AllDownloaded(const test::FakeWorld& world, int icons) {
    // Polls every 5 ms until each icon has been downloaded exactly once in total, or two seconds
    // have passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        int downloads = 0;
        for (int i = 0; i < icons; ++i) {
            downloads += world.Downloads("http://site" + std::to_string(i) + "/i.ico");
        }
        if (downloads == icons) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(JobTest, SlowBrowserPageDoesNotHoldTheWorkers) {
    AddFavoritesWithIcons(8, 1);
    FaviconSettings settings = Settings();
    settings.Connect = 4;
    std::atomic<bool> downloadedMeanwhile{false};
    std::atomic<bool> first{true};
    // Only the first browser wait checks. While that page is held, all eight downloads must
    // finish, so workers never wait for the browser.
    world.duringWait = [&] {
        if (first.exchange(false)) {
            downloadedMeanwhile = AllDownloaded(world, 8);
        }
    };

    const test::JobOutcome outcome = test::RunJob(settings, Services());

    EXPECT_TRUE(downloadedMeanwhile);
    EXPECT_EQ(outcome.processed, 8);
    EXPECT_EQ(world.BrowsersMade(), static_cast<int>(NFaviconExchange::BROWSER_PAGES));
    // Only the icons that were obtained go to the browser.
    EXPECT_EQ(world.Navigations().size(), 4u);
}

TEST_F(JobTest, StopDropsTheIconsWaitingForTheBrowser) {
    AddFavoritesWithIcons(16, 1);
    FaviconSettings settings = Settings();
    settings.Connect = 4;
    std::atomic<NFaviconExchange*> running{nullptr};
    // Raised from inside a browser wait. By then all 16 favorites are counted, so the stop can
    // drop only icons queued for the browser.
    world.duringWait = [&] {
        // A download is counted by the world when it starts; the stop waits until every
        // favorite has been counted by the job, so that none is dropped in hand.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (running.load()->m_nProcessed < 16 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        running.load()->m_bStop = true;
    };

    const test::JobOutcome outcome =
        test::RunJob(settings, Services(), [&](NFaviconExchange& job) { running = &job; });

    EXPECT_EQ(outcome.result, JOB_STOPPED);
    EXPECT_EQ(outcome.processed, 16);
    // Each page let go of the icon in hand; the six others waiting were dropped.
    EXPECT_LE(world.Navigations().size(),
              static_cast<std::size_t>(NFaviconExchange::BROWSER_PAGES));
}

TEST_F(JobTest, WorkerCountIsConnectAndNeverAbove128) {
    AddFavoritesWithIcons(130, 1);
    struct Case {
        std::uint32_t connect;
        int workers;
        std::int32_t processed;
    };
    // Connect 0 starts no worker, processes nothing, and still ends as JOB_DONE. Connect 1000 is
    // held to 128 workers, which process all 130 favorites.
    for (const Case& c : {Case{0, 0, 0}, Case{1000, 128, 130}}) {
        SCOPED_TRACE(c.connect);
        test::FakeWorld pool;
        pool.icons = world.icons;
        FaviconSettings settings = Settings();
        settings.Connect = c.connect;
        // Every thread of the run sets up the runtime once: the master, the workers and the
        // browser's pages.
        std::atomic<int> threads{0};
        const test::ScopedThreadInitializer counting([&threads] {
            ++threads;
            return true;
        });

        const test::JobOutcome outcome =
            test::RunJob(settings, pool.Services(m_dir / "qelvari.log"));

        EXPECT_EQ(outcome.result, JOB_DONE);
        EXPECT_EQ(outcome.notifications[outcome.notifications.size() - 2],
                  Status(STATUS_ICONS_END));
        const int pages = std::min(c.workers, static_cast<int>(NFaviconExchange::BROWSER_PAGES));
        EXPECT_EQ(pool.BrowsersMade(), pages);
        // For example, connect 1000 gives 1 master + 128 workers + min(128, BROWSER_PAGES) browser
        // pages.
        EXPECT_EQ(threads, 1 + c.workers + pages);
        EXPECT_EQ(outcome.processed, c.processed);
    }
}

TEST_F(JobTest, ExceptionInAWorkerDropsOnlyTheFavoriteInHand) {
    AddFavoritesWithIcons(10, 1);
    // Only site3's icon throws. Favorite 3 is dropped, the other nine complete with a download end
    // each, and the run still ends as JOB_DONE.
    world.duringDownload = [](const std::string& iconUrl) {
        if (iconUrl == "http://site3/i.ico") {
            throw std::runtime_error("lost connection");
        }
    };
    FaviconSettings settings = Settings();
    settings.Connect = 2;

    const test::JobOutcome outcome = test::RunJob(settings, Services());

    EXPECT_EQ(outcome.result, JOB_DONE);
    EXPECT_EQ(outcome.processed, 9);
    EXPECT_EQ(outcome.found + outcome.notFound, 9);
    EXPECT_EQ(test::Only(outcome.notifications, WM_FAVICON_ITEM, ITEM_DOWNLOAD_END).size(), 9u);
}

TEST_F(JobTest, ExceptionInTheRunEndsItWithResult100) {
    AddFavoritesWithIcons(1, 1);
    JobServices services = Services();
    // An exception while collecting ends the run right after STATUS_COLLECT_BEGIN, with
    // JOB_EXCEPTION and exit code 100.
    services.collectFavorites = [](tarn::NFileFind&, std::int32_t,
                                   const std::string&) -> std::deque<Favorite> {
        throw std::runtime_error("folder vanished");
    };

    const test::JobOutcome outcome = test::RunJob(Settings(), std::move(services));

    EXPECT_EQ(outcome.notifications, (Notifications{BEGIN, Status(STATUS_COLLECT_BEGIN), END}));
    EXPECT_EQ(outcome.result, JOB_EXCEPTION);
    EXPECT_EQ(outcome.exitCode, 100u);
}

} // namespace
