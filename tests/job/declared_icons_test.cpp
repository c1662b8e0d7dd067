/*
 * Runs the favicon job against one local HTTP server that serves icons at fixed paths, pages from
 * a table of heads, and a root favicon only under the name localhost. Each case writes a single
 * shortcut and runs the job with HTML analysis, URL saving and a log turned on. It then compares
 * five things with the case: the log's FavURL and IconURL lines, the found and not-found counts,
 * the browser's navigations, the files left in the output folder, and the IconFile and IconIndex
 * written back to the shortcut. The heads table is filled before the server starts, and the
 * server's handlers only read it afterwards.
 */
#include "job/favicon_messages.h"
#include "job_harness.h"
#include "tarn/profile/private_profile.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// The explicit lengths keep the embedded zero bytes, which a constructor taking a plain C string
// would stop at.
const std::string ICO("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
const std::string PNG("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const std::string SVG = "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>t</title></svg>";

// Builds one link line with double-quoted attributes and puts the extra text inside the tag. For
// example, Link("icon", "/a.png", " sizes=\"16x16\"") gives <link rel="icon" href="/a.png"
// sizes="16x16"> followed by a line feed.
std::string Link(const std::string& rel, const std::string& href, const std::string& more = "") {
    return "<link rel=\"" + rel + "\" href=\"" + href + "\"" + more + ">\n";
}

// The icons the site serves, by path; every other path is a 404 page. The site's root has a
// favicon.ico only under the name "localhost".
struct Served {
    std::string body;
    std::string contentType;
};

// One favorite and what a run must make of it. URLs start with "SITE" (127.0.0.1) or "OTHER"
// (localhost, the same server under another name).
struct Case {
    std::string name;
    std::string pageUrl;
    std::string head;
    // When false, the run gets UseOutputFolder 0, so no file is expected in the output folder.
    bool storing;
    std::string analysis;              // the label of the FavURL line
    std::vector<std::string> attempts; // "URL -> Download" or "URL -> NotFound", in order
    std::string stored;                // the file in the output folder, if any
    std::string writtenBack;           // the shortcut's IconFile afterwards
};

// Takes the per-item lines out of the log. The regex needs a two-digit seconds count in
// parentheses followed by a carriage return, and it keeps only group 1, the text before that
// parenthesis. This way the timings never enter the comparison with the expected lines.
std::vector<std::string> ItemLines(const std::string& log) {
    std::vector<std::string> lines;
    const std::regex item(R"(((FavURL|IconURL): .*)\(\d\dsec\)\r)");
    std::smatch match;
    // Each search resumes at the end of the previous match, so the lines come back in log order
    // and none is counted twice.
    for (auto it = log.cbegin(); std::regex_search(it, log.cend(), match, item);
         it = match.suffix().first) {
        lines.push_back(match[1]);
    }
    return lines;
}

TEST(DeclaredIcons, EachFavoriteGetsTheIconItsPageDeclaresOrTheFirstFallbackThatComes) {
    const std::map<std::string, Served> served = {
        {"/c1/i.png", {PNG, "image/png"}},        {"/c2/i.png", {PNG, "image/png"}},
        {"/c3/i.ico", {ICO, "image/x-icon"}},     {"/s/16.png", {PNG, "image/png"}},
        {"/s/32.png", {PNG, "image/png"}},        {"/s/48.png", {PNG, "image/png"}},
        {"/s/192.png", {PNG, "image/png"}},       {"/s/any.svg", {SVG, "image/svg+xml"}},
        {"/t/57.png", {PNG, "image/png"}},        {"/t/152.png", {PNG, "image/png"}},
        {"/t/180.png", {PNG, "image/png"}},       {"/c6/legacy.ico", {ICO, "image/x-icon"}},
        {"/c7/16.png", {PNG, "image/png"}},       {"/c8/favicon.ico", {ICO, "image/x-icon"}},
        {"/c9/logo.svg", {SVG, "image/svg+xml"}},
    };
    // Outlives the server, whose threads read it.
    std::map<std::string, std::string> heads; // page path -> head
    test::LocalHttpServer site;
    for (const auto& [path, icon] : served) {
        // The handler captures its icon by value, so it does not depend on the map staying alive.
        site.Server().Get(path, [icon](const httplib::Request&, httplib::Response& response) {
            response.set_content(icon.body, icon.contentType);
        });
    }
    site.Server().Get(
        "/favicon.ico", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Host").starts_with("localhost")) {
                response.set_content(ICO, "image/x-icon");
            } else {
                response.status = 404;
                response.set_content("<html><head><title>404</title></head></html>", "text/html");
            }
        });
    // Serves every path that ends in a slash as a page whose head comes from heads, or an empty
    // head for a path that is not in the table. The body tag follows the head, which ends the
    // head's reading.
    site.Server().Get(
        R"(/.*/)", [&heads](const httplib::Request& request, httplib::Response& response) {
            const auto head = heads.find(request.path);
            response.set_content("<html><head>\n" + (head == heads.end() ? "" : head->second) +
                                     "</head>\n<body></body>\n",
                                 "text/html");
        });
    // Lists five sizes out of size order, and sizesReordered reverses them. Both cases expect
    // /s/32.png, so the choice must follow the sizes attribute and not the order of the links.
    const std::string sizes = Link("icon", "/s/16.png", " sizes=\"16x16\"") +
                              Link("icon", "/s/192.png", " sizes=\"192x192\"") +
                              Link("icon", "/s/32.png", " sizes=\"32x32\"") +
                              Link("icon", "/s/48.png", " sizes=\"48x48\"") +
                              Link("icon", "/s/any.svg", " sizes=\"any\"");
    const std::string sizesReordered = Link("icon", "/s/any.svg", " sizes=\"any\"") +
                                       Link("icon", "/s/48.png", " sizes=\"48x48\"") +
                                       Link("icon", "/s/32.png", " sizes=\"32x32\"") +
                                       Link("icon", "/s/192.png", " sizes=\"192x192\"") +
                                       Link("icon", "/s/16.png", " sizes=\"16x16\"");
    const Case cases[] = {
        {"only rel icon",
         "SITE/c1/",
         Link("icon", "/c1/i.png"),
         true,
         "Found!!",
         {"SITE/c1/i.png -> Download"},
         "127.0.0.1@c1.i.png",
         "SITE/c1/i.png"},
        {"rel in capitals",
         "SITE/c2/",
         Link("ICON", "/c2/i.png"),
         true,
         "Found!!",
         {"SITE/c2/i.png -> Download"},
         "127.0.0.1@c2.i.png",
         "SITE/c2/i.png"},
        {"icon shortcut",
         "SITE/c3/",
         Link("icon shortcut", "/c3/i.ico"),
         true,
         "Found!!",
         {"SITE/c3/i.ico -> Download"},
         "127.0.0.1@c3.i.ico",
         "SITE/c3/i.ico"},
        {"sizes",
         "SITE/c4/",
         sizes,
         true,
         "Found!!",
         {"SITE/s/32.png -> Download"},
         "127.0.0.1@s.32.png",
         "SITE/s/32.png"},
        {"sizes in another order",
         "SITE/c4b/",
         sizesReordered,
         true,
         "Found!!",
         {"SITE/s/32.png -> Download"},
         "127.0.0.1@s.32.png",
         "SITE/s/32.png"},
        {"only touch icons",
         "SITE/c5/",
         Link("apple-touch-icon", "/t/57.png", " sizes=\"57x57\"") +
             Link("apple-touch-icon", "/t/180.png", " sizes=\"180x180\"") +
             Link("apple-touch-icon-precomposed", "/t/152.png", " sizes=\"152x152\""),
         true,
         "Found!!",
         {"SITE/t/180.png -> Download"},
         "127.0.0.1@t.180.png",
         "SITE/t/180.png"},
        {"shortcut icon beside better icon links",
         "SITE/c6/",
         Link("icon", "/s/32.png", " sizes=\"32x32\"") + Link("shortcut icon", "/c6/legacy.ico"),
         true,
         "Found!!",
         {"SITE/c6/legacy.ico -> Download"},
         "127.0.0.1@c6.legacy.ico",
         "SITE/c6/legacy.ico"},
        {"chosen icon missing: the next one",
         "SITE/c7/",
         Link("icon", "/c7/32.png", " sizes=\"32x32\"") +
             Link("icon", "/c7/16.png", " sizes=\"16x16\""),
         true,
         "Found!!",
         {"SITE/c7/32.png -> NotFound", "SITE/c7/16.png -> Download"},
         "127.0.0.1@c7.16.png",
         "SITE/c7/16.png"},
        {"every declared icon missing: the guess, never written back",
         "SITE/c8/",
         Link("icon", "/c8/gone.png"),
         true,
         "Found!!",
         {"SITE/c8/gone.png -> NotFound", "SITE/c8/favicon.ico -> Download"},
         "127.0.0.1@c8.favicon.ico",
         "SITE/c8/gone.png"},
        {"deep page: the site's root",
         "OTHER/home/a/b/21920/",
         "",
         true,
         "Guess",
         {"OTHER/home/a/b/21920/favicon.ico -> NotFound", "OTHER/favicon.ico -> Download"},
         "localhost@favicon.ico",
         ""},
        {"only a scalable picture",
         "SITE/c9/",
         Link("icon", "/c9/logo.svg", " type=\"image/svg+xml\""),
         true,
         "Found!!",
         {"SITE/c9/logo.svg -> Download"},
         "127.0.0.1@c9.logo.svg",
         "SITE/c9/logo.svg"},
        {"base on another host",
         "SITE/c10/",
         "<base href=\"OTHER/static/\">\n" + Link("icon", "/favicon.ico"),
         true,
         "Found!!",
         {"OTHER/favicon.ico -> Download"},
         "localhost@favicon.ico",
         "OTHER/favicon.ico"},
        {"missing icon with storing off",
         "SITE/c11/",
         Link("icon", "/c11/gone.ico"),
         false,
         "Found!!",
         {"SITE/c11/gone.ico -> NotFound", "SITE/c11/favicon.ico -> NotFound",
          "SITE/favicon.ico -> NotFound"},
         "",
         "SITE/c11/gone.ico"},
    };
    // The same server and port as site.Url(""), reached under the host name localhost.
    const std::string other = site.UrlOn("localhost", "");
    // Replaces every SITE, then every OTHER, with the base URL of that name. Neither base URL
    // holds either name, so the search from the start of the text always ends.
    const auto expand = [&](std::string text) {
        for (const auto& [name, value] : {std::pair{"SITE", site.Url("")}, {"OTHER", other}}) {
            for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
                text.replace(at, std::string(name).size(), value);
            }
        }
        return text;
    };
    for (const Case& c : cases) {
        const std::string pageUrl = expand(c.pageUrl);
        heads[pageUrl.substr(pageUrl.find('/', pageUrl.find("://") + 3))] = expand(c.head);
    }
    // Started only after every head is in place, since the handler threads read heads without
    // locking.
    site.Start();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path shortcut = dir / "Favorites" / "favorite.url";
        test::WriteShortcut(shortcut, expand(c.pageUrl));
        // Created for every case, including the one with storing off, so that the directory
        // listing below finds a folder to list.
        fs::create_directories(dir / "icons");
        FaviconSettings settings = test::SettingsFor(dir / "Favorites");
        settings.AnalyzeHtml = 1;
        settings.SaveFaviconURL = 1;
        settings.UseOutputFolder = c.storing ? 1 : 0;
        // The folder is passed with a closing separator.
        settings.OutputFolder = (dir / "icons").string() + "/";
        settings.CreateLog = 1;
        test::FakeWorld browser;
        JobServices services = RealJobServices();
        services.createBrowser = browser.BrowserFactory();
        services.logFile = dir / "qelvari.log";

        const test::JobOutcome outcome = test::RunJob(settings, std::move(services));

        // One FavURL line first, then one IconURL line for each attempt, in the order the attempts
        // were made.
        std::vector<std::string> expectedLines = {"FavURL: " + expand(c.pageUrl) + " -> " +
                                                  c.analysis};
        std::string obtained;
        for (const std::string& attempt : c.attempts) {
            expectedLines.push_back("IconURL: " + expand(attempt));
            if (attempt.ends_with("Download")) {
                // Keeps the URL part of the attempt that succeeded, that is, the text before " ->
                // ".
                obtained = expand(attempt.substr(0, attempt.find(" -> ")));
            }
        }
        EXPECT_EQ(ItemLines(test::ReadFile(dir / "qelvari.log")), expectedLines);
        // The single favorite counts as exactly one of found or not found, depending on whether
        // any attempt downloaded.
        EXPECT_EQ(outcome.found, obtained.empty() ? 0 : 1);
        EXPECT_EQ(outcome.notFound, obtained.empty() ? 1 : 0);
        // Only the icon that was obtained is navigated to, and nothing is navigated to when every
        // attempt failed.
        EXPECT_EQ(browser.Navigations(),
                  obtained.empty() ? std::vector<std::string>{} : std::vector{obtained});
        std::set<std::string> storedFiles;
        for (const auto& entry : fs::directory_iterator(dir / "icons")) {
            storedFiles.insert(entry.path().filename().string());
        }
        EXPECT_EQ(storedFiles,
                  c.stored.empty() ? std::set<std::string>{} : std::set<std::string>{c.stored});
        // IconIndex must be "1" exactly when IconFile was written, and empty otherwise.
        EXPECT_EQ(tarn::GetPrivateProfileString("InternetShortcut", "IconFile", "", 8192, shortcut),
                  expand(c.writtenBack));
        EXPECT_EQ(
            tarn::GetPrivateProfileString("InternetShortcut", "IconIndex", "", 8192, shortcut),
            c.writtenBack.empty() ? "" : "1");
    }
}

} // namespace
