#pragma once

#include "job/job_services.h"
#include "settings/favicon_settings.h"
#include "support/gate.h"
#include "support/scoped_env.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// Three favorites in a temporary home, whose pages a local HTTP server serves: the page of
// "ニュース" links its icon, that of "ブログ" has none and its guessed icon exists, that of
// "お店" has none and its guessed icon is missing. A run over them obtains 2 icons and misses 1.
// The settings file searches the default Favorites folder and analyses the pages; the browser
// only records what it is told to fetch.
class FavoritesSite {
public:
    FavoritesSite();
    ~FavoritesSite();
    FavoritesSite(const FavoritesSite&) = delete;
    FavoritesSite& operator=(const FavoritesSite&) = delete;

    const std::filesystem::path& SettingsFile() const { return m_settingsFile; }
    FaviconSettings Settings() const;
    std::filesystem::path Favorites() const { return m_home / "Favorites"; }
    std::vector<std::string> PageUrls() const;
    std::string PageUrl(const std::string& path) const { return m_server.Url(path); }
    std::size_t PageRequests(const std::string& path) const { return m_server.CountRequests(path); }

    // The real services, with the collection held at collectGate, the recording browser and
    // the log in the temporary folder.
    JobServices Services();
    std::vector<std::string> Navigations() const;

    // Every page request passes here before it is answered.
    Gate pageGate;
    // Every icon request passes here before it is answered.
    Gate iconGate;
    // The collection of the favorites passes here before it starts.
    Gate collectGate;

private:
    TempDir m_dir;
    std::filesystem::path m_home;
    std::filesystem::path m_settingsFile;
    ScopedEnv m_homeEnv;
    ScopedEnv m_dataDirsEnv;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_navigations;
    // Last, so that it stops before the gates and the records that its handlers use.
    LocalHttpServer m_server;
};

} // namespace test
