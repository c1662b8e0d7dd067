#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

// Synthetic web sites on 127.0.0.1 (and, when asked, the same sites on 127.0.0.2, 127.0.0.3 and
// so on, which a browser takes for distinct sites) that show every way an icon can be found or
// missed: a link with an absolute icon URL, a relative link, no link (the icon is guessed), an
// HTML error page where the icon should be, a GIF picture, a slow site, a site that accepts
// connections and never answers, and, when asked, an HTTPS site whose certificate comes from an
// authority made for it. Other pages declare their icons as pages do today: "icon" under a base
// on another host, icons of several sizes, touch icons only, a best fit that is missing, a
// scalable picture only, and a deep page whose icon is the site root's favicon.ico.
class DemoSite {
public:
    struct Options {
        int port = 0; // 0: any free port
        std::chrono::milliseconds latency{0};
        std::chrono::milliseconds slowDelay{1500};
        int hosts = 1; // loopback addresses served, from 127.0.0.1 on
        // When set, the HTTPS site is served too, with certificates made in this folder; it
        // serves the pages of the first address as well.
        std::filesystem::path tlsFolder;
        // Each kept-alive connection holds one of them; 0: enough for the usual demonstrations.
        int handlerThreads = 0;
    };

    explicit DemoSite(const Options& options);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    int Port() const;
    int SilentPort() const;
    std::string Url(const std::string& path) const;
    // The URL on the host-th address (counted from 0, wrapping around the addresses served).
    std::string HostUrl(int host, const std::string& path) const;
    int Hosts() const;
    // The URL on 127.0.0.1 under the name "localhost", which a client takes for another host.
    // Only under that name does the site's root have a favicon.ico.
    std::string OtherHostUrl(const std::string& path) const;
    // The HTTPS site: 0 and an empty URL without one.
    int SecurePort() const;
    std::string SecureUrl(const std::string& path) const;
    // The authority's certificate that a client must trust to reach the HTTPS site.
    std::filesystem::path Authority() const;

    // Requests answered so far, the browser's own included.
    std::size_t RequestCount() const;
    // TLS handshakes of the HTTPS site so far, and those among them that resumed a session.
    struct TlsHandshakes {
        long all = 0;
        long resumed = 0;
    };
    TlsHandshakes SecureHandshakes() const;

    // The icon the site serves for a name, so that callers can compare stored files.
    static std::string IconBytes(const std::string& name);
    static std::string GifBytes();
    static std::string SvgBytes();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
