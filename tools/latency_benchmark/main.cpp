// qelvari-latency-benchmark: whole runs of the job, in this process, against the demo site seen
// through a relay that adds a round trip's latency; half the sites are served over HTTPS. For
// each Connect it prints the wall time, the requests the site answered, the connections and TLS
// handshakes the relay and the site saw, and two ideals, each shared among the workers: one round
// trip per request plus one per connection that each worker would open to each site on its own,
// and one round trip per needed request (a page per favorite, each icon once) plus one per
// connection that the run needs to each site and scheme.
//   qelvari-latency-benchmark [--favorites N] [--sites N] [--icons N] [--rtt MS]
//                             [--connect 1,4,16] [--browser 0|1] [--http2 0|1]
// Without --browser 1 the browser step is left out, so that only the program's own HTTP counts.
// With --http2 1 a real HTTP/2 server serves the HTTPS sites; the handshakes are then the HTTP
// sites' alone, none.

#include "delaying_relay.h"
#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "tarn/browser/browser_command.h"
#include "tarn/thread/notification_queue.h"
#include "testkit/demo_site.h"
#include "testkit/http2_server.h"
#include "testkit/local_certificates.h"
#include "testkit/number_list.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    int favorites = 200;
    int sites = 20;
    int icons = 40;
    int rttMs = 50;
    std::vector<int> connects = {1, 4, 16};
    bool browser = false;
    bool http2 = false;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::vector<int> values = test::ParseNumberList(argv[i + 1]);
        if (name == "--favorites") {
            options.favorites = values.front();
        } else if (name == "--sites") {
            options.sites = values.front();
        } else if (name == "--icons") {
            options.icons = values.front();
        } else if (name == "--rtt") {
            options.rttMs = values.front();
        } else if (name == "--connect") {
            options.connects = values;
        } else if (name == "--browser") {
            options.browser = values.front() != 0;
        } else if (name == "--http2") {
            options.http2 = values.front() != 0;
        } else {
            throw std::runtime_error("unknown option " + std::string(name));
        }
    }
    if (options.sites < 1 || options.icons < options.sites || options.favorites < 1) {
        throw std::runtime_error("there must be a favorite, a site, and an icon per site");
    }
    return options;
}

// Favorite f lives on site f % sites, every second site is an HTTPS one, and the page links one
// of its site's icons by an absolute URL, so that both exchanges go through the relay.
void WriteFavorites(const fs::path& folder, const Options& options, const DelayingRelay& relay) {
    fs::create_directories(folder);
    const int iconsPerSite = options.icons / options.sites;
    for (int f = 0; f < options.favorites; ++f) {
        const int site = f % options.sites;
        const int icon = f / options.sites % iconsPerSite;
        const std::string url = std::string(site % 2 == 0 ? "http" : "https") + "://127.0.0.1:" +
                                std::to_string(relay.Port(static_cast<std::size_t>(site))) +
                                "/abs/s" + std::to_string(site) + "i" + std::to_string(icon) +
                                "/index.html?f=" + std::to_string(f);
        std::ofstream(folder / ("fav" + std::to_string(f) + ".url"))
            << "[InternetShortcut]\r\nURL=" << url << "\r\n";
    }
}

FaviconSettings SettingsFor(const fs::path& favorites, int connect) {
    FaviconSettings settings;
    settings.UseUserFolder = 1;
    settings.UserFolder = favorites.string() + "/";
    settings.AnalyzeHtml = 1;
    settings.AnalyzeFound = 1;
    settings.Connect = static_cast<std::uint32_t>(connect);
    settings.Timeout = 10;
    return settings;
}

// The browser takes the authorities a user trusts from the NSS database in the home folder.
void TrustInBrowser(const fs::path& home, const fs::path& authority) {
    ::setenv("HOME", home.c_str(), 1);
    const std::string database = "sql:" + (home / ".pki" / "nssdb").string();
    fs::create_directories(home / ".pki" / "nssdb");
    if (std::system(("certutil -d '" + database + "' -N --empty-password").c_str()) != 0 ||
        std::system(("certutil -d '" + database + "' -A -t C,, -n qelvari-local -i '" +
                     authority.string() + "'")
                        .c_str()) != 0) {
        std::cerr << "the browser will not trust the HTTPS sites (is certutil installed?)\n";
    }
}

// The HTTPS sites' pages and icons as files for the HTTP/2 server, the same as the demo site's.
void WriteHttp2Sites(const fs::path& folder, const Options& options, const DelayingRelay& relay) {
    for (int site = 1; site < options.sites; site += 2) {
        for (int icon = 0; icon < options.icons / options.sites; ++icon) {
            const std::string name = "s" + std::to_string(site) + "i" + std::to_string(icon);
            const std::string iconUrl =
                "https://127.0.0.1:" + std::to_string(relay.Port(static_cast<std::size_t>(site))) +
                "/icons/abs-" + name + ".ico";
            test::WriteFile(folder / "abs" / name / "index.html",
                            "<!DOCTYPE html>\n<html><head><link rel=\"shortcut icon\" href=\"" +
                                iconUrl + "\"></head><body></body></html>\n");
            test::WriteFile(folder / "icons" / ("abs-" + name + ".ico"),
                            DemoSite::IconBytes("abs-" + name));
        }
    }
}

// Both sites' authorities, for the exchanges to trust.
fs::path JoinAuthorities(const fs::path& folder, const fs::path& first, const fs::path& second) {
    const fs::path bundle = folder / "authorities.pem";
    test::WriteFile(bundle, test::ReadFile(first) + test::ReadFile(second));
    return bundle;
}

// Runs the job to its end; the wall time in seconds.
double RunJob(const FaviconSettings& settings) {
    tarn::NotificationQueue queue;
    NFaviconExchange job(&queue, &settings);
    const auto start = std::chrono::steady_clock::now();
    job.Start();
    for (;;) {
        const std::optional<tarn::Notification> notification =
            queue.Take(std::chrono::milliseconds(100));
        if (notification && notification->message == WM_FAVICON_END) {
            break;
        }
        if (!notification && !job.IsThreadRunning()) {
            throw std::runtime_error("the job ended without finishing");
        }
    }
    if (job.m_nFound != job.m_nFavorites) {
        std::cerr << "only " << job.m_nFound << " of " << job.m_nFavorites << " icons found\n";
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) try {
    const Options options = ParseOptions(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "qelvari-latency-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    const fs::path root = pattern;
    DemoSite::Options siteOptions;
    siteOptions.tlsFolder = root / "tls";
    // Every worker and the browser keep a connection to every site.
    siteOptions.handlerThreads = 1024;
    const DemoSite site(siteOptions);
    ::setenv("SSL_CERT_FILE", site.Authority().c_str(), 1);
    std::optional<test::Http2Server> http2;
    fs::path authority = site.Authority();
    if (options.http2) {
        const LocalCertificates certificates = MakeLocalCertificates(root / "http2-tls");
        http2.emplace(certificates.certificate, certificates.key);
        authority = certificates.authority;
        ::setenv("SSL_CERT_FILE",
                 JoinAuthorities(root, site.Authority(), certificates.authority).c_str(), 1);
    }
    std::vector<int> targets;
    for (int s = 0; s < options.sites; ++s) {
        targets.push_back(s % 2 == 0 ? site.Port() : http2 ? http2->Port() : site.SecurePort());
    }
    const DelayingRelay relay(targets, std::chrono::milliseconds(options.rttMs));
    if (http2) {
        WriteHttp2Sites(http2->Folder(), options, relay);
    }
    if (options.browser) {
        // The HTTPS sites are the HTTP/2 server's when it serves them.
        TrustInBrowser(root / "home", authority);
    } else {
        tarn::SetBrowserExecutableForTesting((root / "no-browser").string());
    }

    std::printf("%d favorites, %d icons on %d sites (half HTTPS%s), %d ms round trip, browser "
                "%s\n\n",
                options.favorites, options.icons, options.sites,
                options.http2 ? " over HTTP/2" : "", options.rttMs, options.browser ? "on" : "off");
    std::printf("%8s %8s %8s %6s %9s %6s %9s %12s %11s %8s %10s\n", "connect", "wall s", "ideal s",
                "ratio", "needed s", "ratio", "requests", "connections", "handshakes", "resumed",
                "conn. cap");
    const double rtt = options.rttMs / 1000.0;
    for (const int connect : options.connects) {
        const fs::path run = root / ("connect-" + std::to_string(connect));
        WriteFavorites(run / "Favorites", options, relay);
        // A browser profile of the run's own, so that no icon is in its cache yet.
        ::setenv("XDG_CACHE_HOME", (run / "cache").c_str(), 1);
        const auto answered = [&] {
            return site.RequestCount() + (http2 ? http2->CountRequests() : 0);
        };
        const std::size_t requestsBefore = answered();
        const std::size_t connectionsBefore = relay.Connections();
        const DemoSite::TlsHandshakes handshakesBefore = site.SecureHandshakes();

        const double wall = RunJob(SettingsFor(run / "Favorites", connect));

        const auto requests = static_cast<double>(answered() - requestsBefore);
        const std::size_t connections = relay.Connections() - connectionsBefore;
        const DemoSite::TlsHandshakes handshakes = site.SecureHandshakes();
        const double newConnections = std::min<double>(options.sites * connect, options.favorites);
        const double ideal = rtt * (requests + newConnections) / connect;
        const double needed =
            rtt * (options.favorites + options.icons + options.sites * 2) / connect;
        std::printf("%8d %8.2f %8.2f %6.2f %9.2f %6.2f %9.0f %12zu %11ld %8ld %10d\n", connect,
                    wall, ideal, wall / ideal, needed, wall / needed, requests, connections,
                    handshakes.all - handshakesBefore.all,
                    handshakes.resumed - handshakesBefore.resumed, options.sites * 2 * connect);
    }
    fs::remove_all(root);
    return 0;
} catch (const std::exception& error) {
    std::cerr << "qelvari-latency-benchmark: " << error.what() << "\n";
    return 1;
}
