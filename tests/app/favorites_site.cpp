/*
 * Builds the three-favorite fixture: a local HTTP server answers the pages and icons, and the
 * shortcut files and a settings file are written into a temporary home. Each handler first passes
 * one of the fixture's gates, so a test can hold a request before it is answered. The constructor
 * registers every route before Start, and it writes the shortcuts only afterwards, once the
 * server's URLs are known. Services wraps the real job services so that collection waits at
 * collectGate. The browsers created there record navigations under the mutex that Navigations
 * reads.
 */
#include "favorites_site.h"

#include "job/icon_browser.h"

#include <memory>
#include <stdexcept>

namespace test {

namespace {

// An icon in the ICO format, which starts with a zero byte.
const std::string ICON("\0\0\1\0\1\0icon", 10);

// The case where a page names its icon: the head carries a shortcut-icon link to iconUrl.
std::string PageWithLink(const std::string& iconUrl) {
    return "<html><head><title>page</title>\n<link rel=\"shortcut icon\" href=\"" + iconUrl +
           "\">\n</head>\n<body>\n</body></html>\n";
}

const std::string PAGE_WITHOUT_LINK = "<html><head><title>page</title></head>\n<body>\n</body>\n";

// Internet-shortcut text with CRLF line ends; URL is the only key written.
void WriteShortcut(const std::filesystem::path& file, const std::string& url) {
    WriteFile(file, "[InternetShortcut]\r\nURL=" + url + "\r\n");
}

// Stands in for a browser by recording each URL it is told to navigate to, under the fixture's
// mutex, and never fetching anything.
class RecordingBrowser : public IconBrowser {
public:
    RecordingBrowser(std::mutex& mutex, std::vector<std::string>& navigations)
        : m_mutex(mutex), m_navigations(navigations) {}

    // Succeeds only when asked for a hidden window, so a request for a visible one fails.
    bool Create(bool visible) override { return !visible; }
    bool Navigate(const std::string& url) override {
        std::lock_guard lock(m_mutex);
        m_navigations.push_back(url);
        return true;
    }
    // Ignores the timeout and reports success at once.
    bool Wait(std::uint32_t) override { return true; }

private:
    std::mutex& m_mutex;
    std::vector<std::string>& m_navigations;
};

} // namespace

FavoritesSite::FavoritesSite()
    : m_home(m_dir / "home"), m_settingsFile(m_dir / "qelvari.ini"),
      m_homeEnv("HOME", m_home.string()),
      m_dataDirsEnv("XDG_DATA_DIRS", (m_dir / "share").string()) {
    // body is captured by value so each route keeps its own copy.
    const auto page = [this](const std::string& path, std::string body) {
        m_server.Server().Get(path, [this, body](const httplib::Request&, httplib::Response& res) {
            // The gate is passed before the answer is set, so a held gate keeps the job waiting
            // for this page.
            pageGate.Pass();
            res.set_content(body, "text/html");
        });
    };
    page("/news.html", PageWithLink(m_server.Url("/icons/news.ico")));
    // Blog and shop pages carry no link, and only /blog/favicon.ico is registered, so the shop's
    // guessed icon is missing.
    page("/blog/", PAGE_WITHOUT_LINK);
    page("/shop/", PAGE_WITHOUT_LINK);
    for (const char* icon : {"/icons/news.ico", "/blog/favicon.ico"}) {
        m_server.Server().Get(icon, [this](const httplib::Request&, httplib::Response& res) {
            iconGate.Pass();
            res.set_content(ICON, "image/x-icon");
        });
    }
    // Started only after every route is registered.
    m_server.Start();

    WriteShortcut(Favorites() / "ニュース.url", m_server.Url("/news.html"));
    WriteShortcut(Favorites() / "趣味" / "ブログ.url", m_server.Url("/blog/"));
    WriteShortcut(Favorites() / "お店.url", m_server.Url("/shop/"));
    // Save reports failure through its error_code; any error aborts building the fixture.
    if (const std::error_code saved = Settings().Save(m_settingsFile)) {
        throw std::runtime_error("cannot save the settings: " + saved.message());
    }
}

// Opening every gate releases handler threads that are still held. m_server is the last member, so
// it is destroyed first, right after this body, and it can only stop once those handlers return.
FavoritesSite::~FavoritesSite() {
    pageGate.Open();
    iconGate.Open();
    collectGate.Open();
}

FaviconSettings FavoritesSite::Settings() const {
    FaviconSettings settings;
    settings.DefaultFolder = 1;
    settings.AnalyzeHtml = 1;
    settings.Connect = 1;
    settings.Timeout = 10;
    settings.CreateLog = 1;
    return settings;
}

std::vector<std::string> FavoritesSite::PageUrls() const {
    return {m_server.Url("/news.html"), m_server.Url("/blog/"), m_server.Url("/shop/")};
}

JobServices FavoritesSite::Services() {
    JobServices services = RealJobServices();
    // The real collect function is captured by copy, so the wrapper can call it after collectGate
    // lets the collection through.
    services.collectFavorites = [this, collect = services.collectFavorites](
                                    tarn::NFileFind& finder, std::int32_t defaultFolder,
                                    const std::string& userFolder) {
        collectGate.Pass();
        return collect(finder, defaultFolder, userFolder);
    };
    services.createBrowser = [this] {
        // Every browser created shares the fixture's mutex and navigation list.
        return std::make_unique<RecordingBrowser>(m_mutex, m_navigations);
    };
    services.logFile = m_dir / "qelvari.log";
    return services;
}

std::vector<std::string> FavoritesSite::Navigations() const {
    // Returns a copy taken under the lock, because browsers push from the job's thread.
    std::lock_guard lock(m_mutex);
    return m_navigations;
}

} // namespace test
