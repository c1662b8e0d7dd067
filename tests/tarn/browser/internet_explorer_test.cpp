/*
 * End-to-end tests of NInternetExplorer against a real headless browser and the fixture's local
 * server. Each test drives Create, Navigate and Wait, then checks what the server was asked for,
 * what the profile's disk cache holds and which child processes exist. Several objects, on one
 * thread or on many, share one browser process, which ends when the last object goes; a killed
 * browser fails its pages until the next Create starts another. The last tests start no browser
 * and check how Create fails and what it reports.
 */
#include "browser_fixture.h"
#include "support/held_browser_profiles.h"
#include "tarn/browser/browser_command.h"
#include "tarn/browser/browser_profile.h"
#include "tarn/browser/devtools/browser_lease.h"
#include "tarn/browser/internet_explorer.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/thread_runtime.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <latch>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Milliseconds: Wait's limit wherever the test expects success, so that only a hang fails it.
constexpr std::uint32_t GENEROUS_LIMIT_MS = 20000;

// The single browser process this test has started.
pid_t TheBrowser() {
    // EXPECT rather than ASSERT lets the helper still return, giving 0 when no child was found, so
    // the caller's comparison then fails.
    const std::vector<pid_t> children = test::ChildProcesses();
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? 0 : children.front();
}

std::set<std::string> PageTargets(const tarn::BrowserLease& lease) {
    std::set<std::string> pages;
    // Asks the shared browser for all its targets with a 10 s limit; only those of type page are
    // kept, by id.
    const auto targets = lease.Connection().Call("Target.getTargets", {}, {}, 10s);
    for (const auto& target : targets.value().at("targetInfos")) {
        if (target.at("type") == "page") {
            pages.insert(target.at("targetId").get<std::string>());
        }
    }
    return pages;
}

// The browser closes a page a moment after it has confirmed the command.
std::set<std::string> PagesOnceOneIsLeft(const tarn::BrowserLease& lease) {
    std::set<std::string> pages = PageTargets(lease);
    // Looks again every 20 ms until at most one page is left or 3 s have passed, then returns what
    // it saw last, so a leftover page fails the caller's size check.
    for (const auto deadline = Clock::now() + 3s; pages.size() > 1 && Clock::now() < deadline;
         pages = PageTargets(lease)) {
        std::this_thread::sleep_for(20ms);
    }
    return pages;
}

using InternetExplorerTest = test::BrowserTest;

TEST_F(InternetExplorerTest, BrowserFetchesTheIconIntoItsDiskCache) {
    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    ASSERT_TRUE(browser.Navigate(IconUrl(1)));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));

    // Exactly one request: the icon was fetched once.
    ASSERT_EQ(Server().CountRequests("/icon1.ico"), 1u);
    for (const auto& request : Server().Requests()) {
        if (request.target == "/icon1.ico") {
            const auto agent = request.headers.find("User-Agent");
            ASSERT_NE(agent, request.headers.end());
            // The request must come from the headless browser, which names itself in its
            // User-Agent.
            EXPECT_NE(agent->second.find("HeadlessChrome"), std::string::npos);
        }
    }
    // Both the address and the body must reach the cache files; the check polls for up to 3 s.
    EXPECT_TRUE(DiskCacheHolds(IconUrl(1)));
    EXPECT_TRUE(DiskCacheHolds(IconBytes(1)));
}

TEST_F(InternetExplorerTest, IconServedAsAFileToSaveIsCachedButNotSaved) {
    // On a fresh page such a navigation once left the page's script silent now and then, for
    // longer than the limit; so every round opens a new page.
    constexpr int ROUNDS = 10;
    tarn::NInternetExplorer browser(false);
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(browser.Create(false));
        // The query string makes each round's address differ from every earlier one.
        ASSERT_TRUE(browser.Navigate(DownloadUrl() + "?" + std::to_string(round)));
        // A limit of 1500 ms, so a round whose page does not settle in time fails.
        EXPECT_TRUE(browser.Wait(1500));
    }
    EXPECT_TRUE(DiskCacheHolds(DownloadBytes()));
    // Home is HOME, so a saved file would appear in its Downloads folder; none may be there.
    EXPECT_FALSE(std::filesystem::exists(Home() / "Downloads/download.ico"));
}

TEST_F(InternetExplorerTest, WaitGivesUpOnASilentServerStopsThePageAndServesTheNext) {
    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    // A document that is complete already must not be taken for the one still loading.
    ASSERT_TRUE(browser.Navigate(IconUrl(1)));
    ASSERT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));

    ASSERT_TRUE(browser.Navigate(SilentUrl()));
    const auto start = Clock::now();
    // Wait must give up at its 1000 ms limit: no sooner, and well within 2 s.
    EXPECT_FALSE(browser.Wait(1000));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 1000ms);
    EXPECT_LT(waited, 2000ms);

    // Stopped, the page settles without the server ever answering.
    EXPECT_TRUE(browser.Wait(5000));
    ASSERT_TRUE(browser.Navigate(IconUrl(2)));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
    // The next page reaches the server exactly once after the stopped one.
    EXPECT_EQ(Server().CountRequests("/icon2.ico"), 1u);
}

TEST_F(InternetExplorerTest, PageServedInPlaceOfAnIconRunsNoScript) {
    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    ASSERT_TRUE(browser.Navigate(BusyUrl()));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
    ASSERT_TRUE(browser.Navigate(IconUrl(1)));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
    // No request for /script-ran: the busy page loaded, but its script never ran.
    EXPECT_EQ(Server().CountRequests("/script-ran"), 0u);
}

TEST_F(InternetExplorerTest, AbortEndsAWaitWithoutLimitWithinASecond) {
    // Given to the object before Create; another thread sets it 300 ms later.
    std::atomic<bool> abort{false};
    tarn::NInternetExplorer browser(false);
    browser.AbortWhen(abort);
    ASSERT_TRUE(browser.Create(false));
    ASSERT_TRUE(browser.Navigate(SilentUrl()));
    // Atomic so that the main thread reads the moment the flag was set without a data race.
    std::atomic<Clock::time_point> aborted{};
    std::jthread pressAbort([&] {
        std::this_thread::sleep_for(300ms);
        aborted = Clock::now();
        abort = true;
    });

    // A limit of 0 is a wait without a limit, and the silent server never answers, so only the
    // abort can end it, within 1 s of the flag being set.
    EXPECT_FALSE(browser.Wait(0));
    EXPECT_LT(Clock::now() - aborted.load(), 1s);
}

TEST_F(InternetExplorerTest, SecondInstanceOfTheUserGetsABrowserOnAProfileOfItsOwn) {
    // The first profile is held by the program running in another log-on, with its browser.
    tarn::BrowserFailure failure = tarn::BrowserFailure::None;
    // Claiming the first profile and starting a browser on it stands for the program in another
    // log-on.
    const std::optional<tarn::BrowserProfile> otherLogOn = tarn::BrowserProfile::Claim(failure);
    ASSERT_TRUE(otherLogOn);
    const std::shared_ptr<tarn::DevToolsConnection> otherBrowser = tarn::DevToolsConnection::Launch(
        tarn::BrowserCommandLine(tarn::FindBrowserExecutable(), otherLogOn->Folder()));
    ASSERT_TRUE(otherBrowser);

    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    ASSERT_TRUE(browser.Navigate(IconUrl(1)));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
    // The object's cache lands in the second profile, the first profile's folder with -2 appended.
    EXPECT_TRUE(DiskCacheHolds(IconBytes(1), 3s, tarn::BrowserProfileFolder() + "-2"));
    // The browser on the held profile is left running.
    EXPECT_TRUE(otherBrowser->IsConnected());
}

TEST_F(InternetExplorerTest, RefusedConnectionEndsTheWaitWithoutCachingAnything) {
    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    const std::string refused = test::RefusedUrl();
    ASSERT_TRUE(browser.Navigate(refused));
    const auto start = Clock::now();
    // The error page counts as complete.
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
    // Under 5 s: the refusal ends the wait rather than the limit.
    EXPECT_LT(Clock::now() - start, 5s);
    // A 0 ms timeout looks at the cache once, without polling.
    EXPECT_FALSE(DiskCacheHolds(refused, 0ms));
}

TEST_F(InternetExplorerTest, FourObjectsOnFourThreadsShareOneBrowser) {
    constexpr int WORKERS = 4;
    // created makes all four pages exist before any navigates; finished counts each worker plus
    // the main thread, so the child count is taken while every object lives; counted then lets the
    // workers end.
    std::latch created(WORKERS);
    std::latch finished(WORKERS + 1);
    std::latch counted(1);
    bool results[WORKERS] = {};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < WORKERS; ++worker) {
        workers.emplace_back([&, worker] {
            // true, as each object here sits on a thread of its own; the last test shows that true
            // runs the thread runtime's initialisation.
            tarn::NInternetExplorer browser(true);
            const bool createdPage = browser.Create(false);
            created.arrive_and_wait();
            results[worker] =
                createdPage && browser.Navigate(IconUrl(worker)) && browser.Wait(GENEROUS_LIMIT_MS);
            finished.count_down();
            counted.wait();
        });
    }
    finished.arrive_and_wait();
    // Four objects, one browser process.
    EXPECT_EQ(test::ChildProcesses().size(), 1u);
    counted.count_down();
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int worker = 0; worker < WORKERS; ++worker) {
        SCOPED_TRACE(worker);
        EXPECT_TRUE(results[worker]);
        // Workers 0 to 3 fetch /icon0.ico to /icon3.ico, each exactly once.
        EXPECT_EQ(Server().CountRequests("/icon" + std::to_string(worker) + ".ico"), 1u);
    }
}

TEST_F(InternetExplorerTest, CreateTwiceReleasesTheFirstPageAndKeepsTheBrowser) {
    tarn::NInternetExplorer browser(false);
    {
        tarn::BrowserFailure failure = tarn::BrowserFailure::None;
        // A lease of the test's own on the shared browser, used only to list its pages and
        // released at the end of the block.
        const std::optional<tarn::BrowserLease> lease = tarn::BrowserLease::Acquire(failure);
        ASSERT_TRUE(lease);
        ASSERT_TRUE(browser.Create(false));
        const std::set<std::string> first = PagesOnceOneIsLeft(*lease);
        ASSERT_TRUE(browser.Create(false));
        const std::set<std::string> second = PagesOnceOneIsLeft(*lease);
        EXPECT_EQ(first.size(), 1u);
        EXPECT_EQ(second.size(), 1u);
        // The second Create gave a new page and closed the first one.
        EXPECT_NE(second, first);
    }

    const pid_t kept = TheBrowser();
    ASSERT_TRUE(browser.Create(false));
    // With the lease gone, another Create reuses the same browser process.
    EXPECT_EQ(TheBrowser(), kept);
    ASSERT_TRUE(browser.Navigate(IconUrl(1)));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
}

TEST_F(InternetExplorerTest, KilledBrowserFailsItsPagesAndTheNextCreateStartsAnother) {
    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    ASSERT_TRUE(browser.Navigate(SilentUrl()));
    const pid_t killed = TheBrowser();
    // SIGKILL cannot be caught, so the browser ends without closing its pages.
    ASSERT_EQ(::kill(killed, SIGKILL), 0);

    const auto start = Clock::now();
    // A wait without a limit must notice the lost browser within 3 s.
    EXPECT_FALSE(browser.Wait(0));
    EXPECT_LT(Clock::now() - start, 3s);
    // Until Create is called again, navigating and waiting both fail.
    EXPECT_FALSE(browser.Navigate(IconUrl(1)));
    EXPECT_FALSE(browser.Wait(GENEROUS_LIMIT_MS));

    ASSERT_TRUE(browser.Create(false));
    // The next Create started a new process.
    EXPECT_NE(TheBrowser(), killed);
    ASSERT_TRUE(browser.Navigate(IconUrl(1)));
    EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
}

TEST_F(InternetExplorerTest, LastObjectGoneEndsTheWholeBrowser) {
    auto first = std::make_unique<tarn::NInternetExplorer>(false);
    auto second = std::make_unique<tarn::NInternetExplorer>(false);
    ASSERT_TRUE(first->Create(false));
    ASSERT_TRUE(second->Create(false));
    const pid_t browser = TheBrowser();

    first.reset();
    // With the first object gone the browser stays, still used by the second.
    EXPECT_EQ(test::ChildProcesses(), std::vector<pid_t>{browser});
    ASSERT_TRUE(second->Navigate(IconUrl(1)));
    EXPECT_TRUE(second->Wait(GENEROUS_LIMIT_MS));

    second.reset();
    // After the last object no child remains, and the group led by the browser's pid must end
    // within 3 s, helpers included.
    EXPECT_TRUE(test::ChildProcesses().empty());
    EXPECT_TRUE(test::ProcessGroupEnds(browser, 3s));
}

TEST_F(InternetExplorerTest, BrowserAsksForTheBytesOfTheAddressEvenWhenTheyAreNotUtf8) {
    struct Case {
        const char* path;
        const char* requested;
    };
    // Each byte of the path is percent-escaped as it is, whether or not the bytes form UTF-8; an
    // existing escape is not escaped again.
    const Case cases[] = {
        {"/\x95\x96.ico", "/%95%96.ico"},                     // Shift-JIS from a shortcut file
        {"/\xE8\xA1\xA8.ico", "/%E8%A1%A8.ico"},              // UTF-8
        {"/already%20escaped.ico", "/already%20escaped.ico"}, // left as it is
    };
    tarn::NInternetExplorer browser(false);
    ASSERT_TRUE(browser.Create(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        ASSERT_TRUE(browser.Navigate(Server().Url(c.path)));
        EXPECT_TRUE(browser.Wait(GENEROUS_LIMIT_MS));
        EXPECT_EQ(Server().CountRequests(c.requested), 1u);
    }
}

// Failures below start no browser, so they need neither a server nor a profile.

TEST(InternetExplorer, CreateFailsAndSaysWhyWhenTheBrowserCannotBeStarted) {
    enum class Setup { None, CacheHomeIsAFile, EveryProfileHeld };
    struct Case {
        const char* executable; // empty: the installed one
        Setup setup;
        tarn::BrowserFailure failure;
    };
    const Case cases[] = {
        {"/nonexistent/chromium", Setup::None, tarn::BrowserFailure::NotInstalled},
        {"/bin/false", Setup::None, tarn::BrowserFailure::Other},
        {"", Setup::CacheHomeIsAFile, tarn::BrowserFailure::ProfileUnusable},
        {"", Setup::EveryProfileHeld, tarn::BrowserFailure::ProfileInUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        test::TempDir cacheHome;
        if (c.setup == Setup::CacheHomeIsAFile) {
            // An empty file; XDG_CACHE_HOME then points at it, so no profile folder can be made
            // under it.
            test::WriteFile(cacheHome / "file", "");
        }
        test::ScopedEnv cacheHomeVariable("XDG_CACHE_HOME", c.setup == Setup::CacheHomeIsAFile
                                                                ? (cacheHome / "file").string()
                                                                : cacheHome.Path().string());
        // Instances of the program in as many other log-ons as there are profiles.
        const std::vector<tarn::BrowserProfile> held = c.setup == Setup::EveryProfileHeld
                                                           ? test::HoldEveryBrowserProfile()
                                                           : std::vector<tarn::BrowserProfile>();
        tarn::SetBrowserExecutableForTesting(c.executable);
        tarn::NInternetExplorer browser(false);
        EXPECT_FALSE(browser.Create(false));
        EXPECT_EQ(browser.CreateFailure(), c.failure);
        EXPECT_FALSE(browser.Navigate("http://127.0.0.1/"));
        EXPECT_FALSE(browser.Wait(0));
        // No way of failing may leave a child process behind.
        EXPECT_TRUE(test::ChildProcesses().empty());
    }
    // Set back to the installed executable, so later tests do not inherit the last case's one.
    tarn::SetBrowserExecutableForTesting({});
}

TEST(InternetExplorer, WithoutCreateNothingIsNavigatedOrAwaited) {
    tarn::NInternetExplorer browser(false);
    EXPECT_FALSE(browser.Navigate("http://127.0.0.1/"));
    EXPECT_FALSE(browser.Wait(0));
}

// Records the caption of every message.
class CaptionRecorder : public tarn::MessageSink {
public:
    CaptionRecorder() { tarn::SetMessageSink(this); }
    ~CaptionRecorder() override { tarn::SetMessageSink(nullptr); }
    CaptionRecorder(const CaptionRecorder&) = delete;
    CaptionRecorder& operator=(const CaptionRecorder&) = delete;

    // Plain messages get an empty caption, which tells them apart from captioned ones.
    void ShowMessage(std::string_view text) override { m_shown.emplace_back(text, ""); }
    void ShowCaptionedMessage(std::string_view text, std::string_view caption) override {
        m_shown.emplace_back(text, caption);
    }

    std::vector<std::pair<std::string, std::string>> m_shown;
};

TEST(InternetExplorer, FailedRuntimeStartShowsTheMessageAndCreateFails) {
    CaptionRecorder messages;
    // Makes runtime initialisation fail for each object built until it is reset below.
    tarn::ThreadRuntime::SetInitializerForTesting([] { return false; });
    {
        // false does no runtime initialisation, so nothing is shown.
        tarn::NInternetExplorer initialisedByThread(false);
        EXPECT_TRUE(messages.m_shown.empty());
        // true initialises, fails, and shows exactly one captioned message at construction.
        tarn::NInternetExplorer browser(true);
        ASSERT_EQ(messages.m_shown.size(), 1u);
        EXPECT_EQ(messages.m_shown[0].first, "Failed to create Internet Explorer object.");
        EXPECT_EQ(messages.m_shown[0].second, "Lumenwick");
        EXPECT_FALSE(browser.Create(false));
    }
    tarn::ThreadRuntime::SetInitializerForTesting({});
    // No browser was started by either object.
    EXPECT_TRUE(test::ChildProcesses().empty());
}

} // namespace
