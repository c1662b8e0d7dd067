/*
 * Runs the whole favicon job against a local HTTP server, with a fake browser but real network
 * services, and checks the log file it writes. The first test matches each log line against a
 * regular expression built from the settings summary and escaped URLs. It then checks the outcome
 * counts, the server's requests, the browser's navigations, the shortcut file and the saved icon.
 * The second test runs sixteen workers over three hundred pages of four kinds and rebuilds a map
 * from each FavURL or IconURL line to its result, which must equal the map the test predicted.
 * Both tests read the log only after RunJob returns.
 */
#include "job_harness.h"
#include "support/recording_message_sink.h"
#include "tarn/profile/private_profile.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <regex>

namespace {

namespace fs = std::filesystem;

// An icon file as a browser would accept it: the ICO header of one 16x16 image.
const std::string ICON_BYTES("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x04\0\0\0\x16\0\0\0", 22);

std::string Escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // Splits on CRLF only, so a bare LF stays inside a line. Text after the last CRLF is left out
    // of the result and reported by the EXPECT below, while empty text gives no lines and passes.
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        lines.push_back(text.substr(begin, end - begin));
    }
    EXPECT_EQ(begin, text.size()) << "the log must end with a line end";
    return lines;
}

TEST(RealRunLog, RunAgainstALocalSiteIsLoggedLineByLine) {
    test::TempDir dir;
    test::RecordingMessageSink messages;
    test::LocalHttpServer site;
    // The page at /a/ links this absolute URL, and c.url records the same URL as its icon, so two
    // favorites point at one icon.
    const std::string iconUrl = site.Url("/a/icon.ico");
    site.Server().Get("/a/", [iconUrl](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><head><link rel=\"shortcut icon\" href=\"" + iconUrl +
                                 "\"></head>\n<body>a</body></html>\n",
                             "text/html");
    });
    site.Server().Get("/a/icon.ico", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(ICON_BYTES, "image/x-icon");
    });
    site.Server().Get("/b/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><head><title>b</title></head>\n<body>b</body></html>\n",
                             "text/html");
    });
    site.Start();
    const fs::path favorites = dir / "Favorites";
    test::WriteShortcut(favorites / "a.url", site.Url("/a/"));
    test::WriteShortcut(favorites / "b.url", site.Url("/b/"));
    // No handler serves /c/; c.url carries the icon URL in its own IconFile entry.
    test::WriteShortcut(favorites / "c.url", site.Url("/c/"), iconUrl);
    fs::create_directories(dir / "icons");
    FaviconSettings settings = test::SettingsFor(favorites);
    settings.AnalyzeHtml = 1;
    settings.SaveFaviconURL = 1;
    settings.UseOutputFolder = 1;
    // The folder path ends in a slash, and the saved icon is looked for directly inside it at the
    // end.
    settings.OutputFolder = (dir / "icons").string() + "/";
    settings.CreateLog = 1;
    test::FakeWorld browserOnly;
    // Real services for network and files, except the browser, which comes from the fake world so
    // that its navigations can be checked.
    JobServices services = RealJobServices();
    services.createBrowser = browserOnly.BrowserFactory();
    services.logFile = dir / "qelvari.log";

    const test::JobOutcome outcome = test::RunJob(settings, std::move(services));

    // Patterns for the bracketed timestamp and the two-digit item duration, since a real clock's
    // values cannot be predicted.
    const std::string time = R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\])";
    const std::string item = R"(\(\d\dsec\))";
    std::vector<std::string> expected = {"# 処理開始しました " + time,
                                         "#  以下の設定にて検索・取得します", "#---ここから---"};
    std::vector<std::string> summary;
    // Summary lines are literal text, so each one is escaped before it is used as a pattern.
    settings.BuildSettingsSummary(summary);
    for (const std::string& line : summary) {
        expected.push_back(Escaped(line));
    }
    // b has no link, so it is logged as Guess, and two favicon.ico addresses are tried, first the
    // page's and then the root's, neither of which is served. c adds no line of its own.
    for (const std::string& line : {
             std::string("#---ここまで---"),
             "お気に入りの取得を開始しました" + time,
             "お気に入りの取得を完了しました" + time,
             "お気に入りアイコンの取得を開始しました" + time,
             "FavURL: " + Escaped(site.Url("/a/")) + " -> Found!!" + item,
             "IconURL: " + Escaped(iconUrl) + " -> Download" + item,
             "FavURL: " + Escaped(site.Url("/b/")) + " -> Guess" + item,
             "IconURL: " + Escaped(site.Url("/b/favicon.ico")) + " -> NotFound" + item,
             "IconURL: " + Escaped(site.Url("/favicon.ico")) + " -> NotFound" + item,
             "お気に入りアイコンの取得を完了しました" + time,
             "# 処理終了しました " + time + R"(\(\d\d:\d\d:\d\d\))",
         }) {
        expected.push_back(line);
    }
    const std::vector<std::string> lines = SplitLines(test::ReadFile(dir / "qelvari.log"));
    std::cout << test::ReadFile(dir / "qelvari.log");
    // The size is asserted first, so the loop can use one index for both vectors; on failure the
    // whole log is printed.
    ASSERT_EQ(lines.size(), expected.size()) << test::ReadFile(dir / "qelvari.log");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // regex_match needs the whole line to match, so extra text at either end fails.
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i])))
            << "line " << i + 1 << ": " << lines[i];
    }

    // Two favorites end with an icon and one without. The server sees a single request for the
    // shared icon, and the browser navigates only to it.
    EXPECT_EQ(outcome.found, 2);
    EXPECT_EQ(outcome.notFound, 1);
    EXPECT_EQ(site.CountRequests("/a/icon.ico"), 1u);
    EXPECT_EQ(browserOnly.Navigations(), std::vector<std::string>{iconUrl});
    // SaveFaviconURL wrote the link found in the page into a.url's IconFile entry.
    EXPECT_EQ(tarn::GetPrivateProfileString("InternetShortcut", "IconFile", "", 8192,
                                            favorites / "a.url"),
              iconUrl);
    EXPECT_EQ(test::ReadFile(dir / "icons" / "127.0.0.1@a.icon.ico"), ICON_BYTES);
    EXPECT_TRUE(messages.Messages().empty());
}

// Sixteen workers over a few hundred favorites of four kinds: every item line must be whole and
// carry the result of the favorite or icon it names.
TEST(RealRunLog, SixteenWorkersWriteEveryItemWithItsOwnResult) {
    // 300 is a multiple of four, giving 75 favorites of each kind.
    constexpr int FAVORITES = 300;
    test::TempDir dir;
    test::RecordingMessageSink messages;
    test::LocalHttpServer site;
    // Kind 0 links an icon that exists, 1 one that answers with an error page, 2 links nothing
    // but has favicon.ico, 3 has neither. The site's root has no favicon.ico either.
    site.Server().Get(
        R"(/p/(\d+)/)", [&site](const httplib::Request& request, httplib::Response& response) {
            // The page number captured by the route decides the page's kind through n % 4.
            const int n = std::stoi(request.matches[1]);
            const std::string link = n % 4 == 0   ? site.Url("/i/" + std::to_string(n) + ".ico")
                                     : n % 4 == 1 ? site.Url("/gone/" + std::to_string(n) + ".ico")
                                                  : "";
            response.set_content(
                "<html><head>" +
                    (link.empty() ? "" : "<link rel=\"shortcut icon\" href=\"" + link + "\">") +
                    "</head>\n<body></body></html>\n",
                "text/html");
        });
    const auto icon = [](const httplib::Request&, httplib::Response& response) {
        response.set_content(ICON_BYTES, "image/x-icon");
    };
    site.Server().Get(R"(/i/\d+\.ico)", icon);
    // A page's own favicon.ico exists only for kind 2; every other page gets a 404 with an HTML
    // body.
    site.Server().Get(R"(/p/(\d+)/favicon\.ico)", [](const httplib::Request& request,
                                                     httplib::Response& response) {
        if (std::stoi(request.matches[1]) % 4 == 2) {
            response.set_content(ICON_BYTES, "image/x-icon");
        } else {
            response.status = 404;
            response.set_content("<html><head><title>404</title></head></html>", "text/html");
        }
    });
    site.Server().Get(
        R"(/gone/\d+\.ico)", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><head><title>404</title></head></html>", "text/html");
        });
    site.Start();

    const fs::path favorites = dir / "Favorites";
    std::map<std::string, std::string> expected; // "FavURL: URL" or "IconURL: URL" -> result
    for (int n = 0; n < FAVORITES; ++n) {
        const std::string page = site.Url("/p/" + std::to_string(n) + "/");
        test::WriteShortcut(favorites / ("f" + std::to_string(n) + ".url"), page);
        const char* analysis[] = {"Found!!", "Found!!", "Guess", "Guess"};
        // Kinds 0 and 1 find a link in the page, while kinds 2 and 3 fall back to a guess.
        expected["FavURL: " + page] = analysis[n % 4];
        const std::string iconUrl = n % 4 == 0   ? site.Url("/i/" + std::to_string(n) + ".ico")
                                    : n % 4 == 1 ? site.Url("/gone/" + std::to_string(n) + ".ico")
                                                 : page + "favicon.ico";
        // The first icon tried is the linked one for kinds 0 and 1 and the page's favicon.ico
        // otherwise; only kinds 0 and 2 have bytes there.
        expected["IconURL: " + iconUrl] = n % 4 == 0 || n % 4 == 2 ? "Download" : "NotFound";
        if (n % 4 == 1) {
            // The failed link of kind 1 sends the job on to the page's favicon.ico, which fails as
            // well.
            expected["IconURL: " + page + "favicon.ico"] = "NotFound";
        }
    }
    // Kinds 1 and 3 try the root last.
    expected["IconURL: " + site.Url("/favicon.ico")] = "NotFound";
    fs::create_directories(dir / "icons");
    FaviconSettings settings = test::SettingsFor(favorites);
    settings.AnalyzeHtml = 1;
    settings.UseOutputFolder = 1;
    settings.OutputFolder = (dir / "icons").string() + "/";
    settings.CreateLog = 1;
    settings.Connect = 16;
    test::FakeWorld browserOnly;

    test::RunJob(settings, browserOnly.RealNetworkServices(dir / "qelvari.log"));

    std::map<std::string, std::string> logged;
    // Group 1 keeps the kind and the URL as the key, and group 3 keeps the result. The URL may
    // hold no whitespace, and the result only letters, '!' and spaces.
    const std::regex item(R"(((FavURL|IconURL): \S+) -> ([A-Za-z! ]+)\(\d\dsec\))");
    for (const std::string& line : SplitLines(test::ReadFile(dir / "qelvari.log"))) {
        if (!line.starts_with("FavURL") && !line.starts_with("IconURL")) {
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, item)) << line;
        // A key may appear only once, so the root favicon.ico, which kinds 1 and 3 both reach,
        // must be logged a single time.
        EXPECT_TRUE(logged.emplace(match[1], match[3]).second) << "logged twice: " << line;
    }
    // Comparing the maps also fails on any missing or extra item line.
    EXPECT_EQ(logged, expected);
}

} // namespace
