#include "testkit/demo_site.h"

#include "tarn/platform/unique_fd.h"
#include "testkit/local_certificates.h"
#include "testkit/loopback_socket.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <httplib.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

// Enough handler threads that sixteen workers and the browser never queue behind each other.
constexpr std::size_t HANDLER_THREADS = 64;
// The other addresses each take a share of the requests, but the browser keeps connections open
// to each of them, and each open connection holds a thread.
constexpr std::size_t HANDLER_THREADS_PER_EXTRA_HOST = 16;
// The addresses 127.0.0.1 to 127.0.0.254.
constexpr int MAX_HOSTS = 254;

// Requests served on one connection before the server closes it.
constexpr std::size_t KEPT_ALIVE_REQUESTS = 100;

// Appends the low size bytes of value, least significant first: 1128 with size 4 appends 0x68,
// 0x04, 0x00, 0x00.
void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A minimal HTML page whose head carries the given elements and whose heading repeats the title.
std::string Page(const std::string& title, const std::string& head) {
    return "<!DOCTYPE html>\n<html>\n<head>\n<title>" + title + "</title>\n" + head +
           "</head>\n<body>\n<h1>" + title + "</h1>\n</body>\n</html>\n";
}

std::string IconLink(const std::string& href) {
    return "<link rel=\"shortcut icon\" href=\"" + href + "\">\n";
}

// more holds extra attributes and must begin with a space.
std::string Link(const std::string& rel, const std::string& href, const std::string& more = "") {
    return "<link rel=\"" + rel + "\" href=\"" + href + "\"" + more + ">\n";
}

// For example, rel icon, name sized and 32 pixels give href /icons/sized-32.ico with sizes 32x32,
// which the /icons route serves.
std::string SizedLink(const std::string& rel, const std::string& name, int pixels) {
    const std::string side = std::to_string(pixels);
    return Link(rel, "/icons/" + name + "-" + side + ".ico",
                " sizes=\"" + side + "x" + side + "\"");
}

} // namespace

class DemoSite::Impl {
public:
    // m_hosts is clamped to 1..254. The first server binds options.port, or any free port when
    // that is 0. Each later server must bind that same port on its own address, so the site's URLs
    // differ only by address.
    explicit Impl(const Options& options)
        : m_options(options), m_hosts(std::clamp(options.hosts, 1, MAX_HOSTS)) {
        for (int host = 0; host < m_hosts; ++host) {
            // The first host gets FirstHostThreads. The other hosts get it too when handlerThreads
            // is set, and the smaller per-host pool otherwise.
            const std::size_t threads = host == 0 ? FirstHostThreads()
                                        : options.handlerThreads > 0
                                            ? FirstHostThreads()
                                            : HANDLER_THREADS_PER_EXTRA_HOST;
            // Each server sits behind a unique_ptr, so this reference, also captured by its
            // thread, stays valid when the vector grows.
            auto& server = *m_servers.emplace_back(std::make_unique<httplib::Server>());
            server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
            int listeningSocket = -1; // owned by the server
            // The first socket the server creates while binding is its listening socket. The hook
            // records it so its backlog can be widened below.
            server.set_socket_options([&listeningSocket](int socket) {
                httplib::default_socket_options(socket);
                if (listeningSocket < 0) {
                    listeningSocket = socket;
                }
            });
            Route(server, "http");
            RouteDeclaredIcons(server);
            const std::string address = Address(host);
            const int wanted = host == 0 ? options.port : m_port;
            const int port = wanted == 0 ? server.bind_to_any_port(address)
                                         : (server.bind_to_port(address, wanted) ? wanted : -1);
            if (port <= 0) {
                throw std::runtime_error("cannot listen on " + address);
            }
            m_port = port;
            // Sixteen workers opening a connection for every request overflow the library's
            // short queue of pending connections, and each one dropped costs its client a second.
            ::listen(listeningSocket, SOMAXCONN);
            // Back to the library default before the iteration ends, so no later socket creation
            // calls a hook that refers to the local listeningSocket after it is gone.
            server.set_socket_options(httplib::default_socket_options);
            m_threads.emplace_back([&server] { server.listen_after_bind(); });
            // Waits until the server accepts connections, so every URL works once the constructor
            // returns.
            while (!server.is_running()) {
                std::this_thread::yield();
            }
        }
        // Listening but never accepting: the connection is made, no answer ever comes.
        m_silent = test::BindLoopback(128);
        // HTTPS only when a certificate folder is given. Otherwise SecurePort stays 0 and
        // SecureUrl returns an empty string.
        if (!options.tlsFolder.empty()) {
            StartSecureSite(MakeLocalCertificates(options.tlsFolder));
        }
    }

    // Every server is told to stop before any thread is joined, and each join waits for that
    // server's listen call to return.
    ~Impl() {
        if (m_secureServer) {
            m_secureServer->stop();
            m_secureThread.join();
        }
        for (auto& server : m_servers) {
            server->stop();
        }
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    int Port() const { return m_port; }
    int SilentPort() const { return m_silent.port; }
    std::size_t RequestCount() const { return m_requests.load(); }
    // OpenSSL's counts of accepted handshakes and of session-cache hits, so a caller can tell how
    // many handshakes reused a session. Without an HTTPS server it returns a default
    // TlsHandshakes.
    TlsHandshakes SecureHandshakes() const {
        if (!m_secureServer) {
            return {};
        }
        SSL_CTX* context = m_secureServer->ssl_context();
        return {SSL_CTX_sess_accept(context), SSL_CTX_sess_hits(context)};
    }
    std::string Url(const std::string& path) const { return HostUrl(0, path); }
    // host wraps modulo the host count: with 3 hosts, host 4 maps to Address(1), 127.0.0.2.
    std::string HostUrl(int host, const std::string& path) const {
        return "http://" + Address(host % m_hosts) + ":" + std::to_string(m_port) + path;
    }
    int Hosts() const { return m_hosts; }
    // The name localhost rather than an address, so by name it is a different host from any
    // 127.0.0.x URL.
    std::string OtherHostUrl(const std::string& path) const {
        return "http://localhost:" + std::to_string(m_port) + path;
    }
    int SecurePort() const { return m_securePort; }
    std::string SecureUrl(const std::string& path) const {
        return m_securePort == 0 ? std::string()
                                 : "https://127.0.0.1:" + std::to_string(m_securePort) + path;
    }
    const std::filesystem::path& Authority() const { return m_authority; }

private:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    static std::string Address(int host) { return "127.0.0." + std::to_string(host + 1); }

    // A URL on the host the request was sent to.
    static std::string SameHostUrl(const std::string& scheme, const httplib::Request& request,
                                   const std::string& path) {
        // Takes the request's Host header, so the link points back at the address and port the
        // client asked for.
        return scheme + "://" + request.get_header_value("Host") + path;
    }

    // A positive handlerThreads replaces the default pool of 64.
    std::size_t FirstHostThreads() const {
        return m_options.handlerThreads > 0 ? static_cast<std::size_t>(m_options.handlerThreads)
                                            : HANDLER_THREADS;
    }

    // As a common web server does; the library's default closes a connection after its fifth
    // request.
    static void KeepConnections(httplib::Server& server) {
        server.set_keep_alive_max_count(KEPT_ALIVE_REQUESTS);
    }

    // A page whose icon link is relative to the page's own folder.
    void StartSecureSite(const LocalCertificates& certificates) {
        m_authority = certificates.authority;
        m_secureServer = std::make_unique<httplib::SSLServer>(certificates.certificate.c_str(),
                                                              certificates.key.c_str());
        m_secureServer->new_task_queue = [threads = FirstHostThreads()] {
            return new httplib::ThreadPool(threads);
        };
        KeepConnections(*m_secureServer);
        // With scheme https, absolute-link pages link their icons under https on the requested
        // host.
        Route(*m_secureServer, "https");
        // The relative link icons/secure.ico resolves against /secure/ to the route below.
        m_secureServer->Get("/secure/index.html", [this](const auto&, auto& response) {
            ++m_requests;
            response.set_content(Page("Secure", IconLink("icons/secure.ico")), "text/html");
        });
        m_secureServer->Get("/secure/icons/secure.ico", [this](const auto&, auto& response) {
            ++m_requests;
            response.set_content(IconBytes("secure"), "image/x-icon");
        });
        m_securePort = m_secureServer->bind_to_any_port("127.0.0.1");
        if (!m_secureServer->is_valid() || m_securePort <= 0) {
            throw std::runtime_error("cannot serve HTTPS on 127.0.0.1");
        }
        // Served on its own thread, which the destructor joins after stop.
        m_secureThread = std::thread([this] { m_secureServer->listen_after_bind(); });
        while (!m_secureServer->is_running()) {
            std::this_thread::yield();
        }
    }

    // Every route is registered through here. The request is counted first; then, when the
    // configured latency is positive, the handler thread sleeps for it before the handler runs.
    void Serve(httplib::Server& server, const std::string& pattern, Handler handler) {
        server.Get(pattern,
                   [this, handler](const httplib::Request& request, httplib::Response& response) {
                       ++m_requests;
                       if (m_options.latency.count() > 0) {
                           std::this_thread::sleep_for(m_options.latency);
                       }
                       handler(request, response);
                   });
    }

    void Route(httplib::Server& server, const std::string& scheme) {
        KeepConnections(server);
        // The captured word names the site: /abs/s2/index.html links /icons/abs-s2.ico on the
        // requested host, and the icon route colours that icon from abs-s2.
        Serve(server, R"(/abs/(\w+)/index\.html)", [scheme](const auto& request, auto& response) {
            const std::string site = request.matches[1];
            response.set_content(
                Page("Absolute " + site,
                     IconLink(SameHostUrl(scheme, request, "/icons/abs-" + site + ".ico"))),
                "text/html");
        });
        Serve(server, "/rel/index.html", [](const auto&, auto& response) {
            response.set_content(Page("Relative", IconLink("/icons/rel.ico")), "text/html");
        });
        Serve(server, R"(/guess/(\w+)/page\.html)", [](const auto& request, auto& response) {
            response.set_content(Page("Guess " + std::string(request.matches[1]), ""), "text/html");
        });
        Serve(server, R"(/guess/(\w+)/favicon\.ico)", [](const auto& request, auto& response) {
            response.set_content(IconBytes("guess-" + std::string(request.matches[1])),
                                 "image/x-icon");
        });
        // The icon link names the first host absolutely, and its target answers 404 with an HTML
        // body.
        Serve(server, "/error/index.html", [this](const auto&, auto& response) {
            response.set_content(Page("Error", IconLink(Url("/error/favicon.ico"))), "text/html");
        });
        Serve(server, "/error/favicon.ico", [](const auto&, auto& response) {
            response.status = 404;
            response.set_content(Page("404 Not Found", ""), "text/html");
        });
        Serve(server, "/gif/index.html", [this](const auto&, auto& response) {
            response.set_content(Page("GIF", IconLink(Url("/icons/picture.gif"))), "text/html");
        });
        Serve(server, "/icons/picture.gif",
              [](const auto&, auto& response) { response.set_content(GifBytes(), "image/gif"); });
        Serve(server, "/slow/index.html", [this](const auto&, auto& response) {
            // This delay comes on top of Serve's latency.
            std::this_thread::sleep_for(m_options.slowDelay);
            response.set_content(Page("Slow", IconLink(Url("/icons/slow.ico"))), "text/html");
        });
        // Any name of word characters and hyphens gets an icon coloured from that name, so each
        // size and site differs.
        Serve(server, R"(/icons/([\w-]+)\.ico)", [](const auto& request, auto& response) {
            response.set_content(IconBytes(request.matches[1]), "image/x-icon");
        });
    }

    // Pages that declare their icons as pages do today rather than by "shortcut icon".
    void RouteDeclaredIcons(httplib::Server& server) {
        // The icon lives on another host, which only the base names.
        Serve(server, "/based/index.html", [this](const auto&, auto& response) {
            // The base names localhost with /static/, but the root-relative link drops that path,
            // so the icon resolves to localhost's /favicon.ico.
            response.set_content(Page("Based", "<base href=\"" + OtherHostUrl("/static/") +
                                                   "\">\n" + Link("icon", "/favicon.ico")),
                                 "text/html");
        });
        Serve(server, "/sized/index.html", [](const auto&, auto& response) {
            std::string head;
            // The sizes come out of order, plus a scalable any-size link, so picking 32 px takes
            // more than choosing the first or the last link.
            for (const int pixels : {16, 192, 48, 32}) {
                head += SizedLink("icon", "sized", pixels);
            }
            response.set_content(
                Page("Sized", head + Link("icon", "/icons/logo.svg", " sizes=\"any\"")),
                "text/html");
        });
        Serve(server, "/touch/index.html", [](const auto&, auto& response) {
            // Sizes 57, 180 and 152 under two touch-icon rel values; the expected pick is the 180
            // px one.
            response.set_content(
                Page("Touch", SizedLink("apple-touch-icon", "touch", 57) +
                                  SizedLink("apple-touch-icon-precomposed", "touch", 180) +
                                  SizedLink("apple-touch-icon", "touch", 152)),
                "text/html");
        });
        // The best fit is missing, the next one is there.
        Serve(server, "/fallback/index.html", [](const auto&, auto& response) {
            // No route serves /gone/, so the 32 px PNG fails and the 16 px icon is the one that
            // loads.
            response.set_content(
                Page("Fallback", Link("icon", "/gone/fallback-32.png", " sizes=\"32x32\"") +
                                     SizedLink("icon", "fallback", 16)),
                "text/html");
        });
        Serve(server, "/svg/index.html", [](const auto&, auto& response) {
            response.set_content(
                Page("SVG", Link("icon", "/icons/logo.svg", " type=\"image/svg+xml\"")),
                "text/html");
        });
        Serve(server, "/icons/logo.svg", [](const auto&, auto& response) {
            response.set_content(SvgBytes(), "image/svg+xml");
        });
        // Deep in a site whose only icon is at its root.
        Serve(server, R"(/home/a/b/(\d+)/)", [](const auto&, auto& response) {
            response.set_content(Page("Deep", ""), "text/html");
        });
        // Only requests naming localhost get the root icon. The same path on a 127.0.0.x address
        // answers 404, so an icon resolved against the page's own host fails.
        Serve(server, "/favicon.ico", [](const auto& request, auto& response) {
            if (request.get_header_value("Host").starts_with("localhost")) {
                response.set_content(IconBytes("root"), "image/x-icon");
            } else {
                response.status = 404;
                response.set_content(Page("404 Not Found", ""), "text/html");
            }
        });
    }

    Options m_options;
    int m_hosts;
    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    // The port shared by every HTTP host, set by the first bind.
    int m_port = 0;
    test::LoopbackSocket m_silent;
    // Incremented from every handler thread, hence atomic.
    std::atomic<std::size_t> m_requests{0};
    std::vector<std::thread> m_threads;
    std::unique_ptr<httplib::SSLServer> m_secureServer;
    // 0 until the HTTPS server is bound.
    int m_securePort = 0;
    std::filesystem::path m_authority;
    std::thread m_secureThread;
};

// Starts every server before returning and throws when one cannot listen.
DemoSite::DemoSite(const Options& options) : m_impl(std::make_unique<Impl>(options)) {}
// Defined here, where Impl is complete, so the unique_ptr can delete it; this stops and joins
// every server.
DemoSite::~DemoSite() = default;
int DemoSite::Port() const {
    return m_impl->Port();
}
int DemoSite::SilentPort() const {
    return m_impl->SilentPort();
}
std::string DemoSite::Url(const std::string& path) const {
    return m_impl->Url(path);
}
std::string DemoSite::HostUrl(int host, const std::string& path) const {
    return m_impl->HostUrl(host, path);
}
int DemoSite::Hosts() const {
    return m_impl->Hosts();
}
int DemoSite::SecurePort() const {
    return m_impl->SecurePort();
}
std::string DemoSite::SecureUrl(const std::string& path) const {
    return m_impl->SecureUrl(path);
}
std::filesystem::path DemoSite::Authority() const {
    return m_impl->Authority();
}
std::size_t DemoSite::RequestCount() const {
    return m_impl->RequestCount();
}

DemoSite::TlsHandshakes DemoSite::SecureHandshakes() const {
    return m_impl->SecureHandshakes();
}

// The colour is std::hash of the name with the alpha byte forced opaque. It stays the same within
// one run but may differ between standard libraries.
std::string DemoSite::IconBytes(const std::string& name) {
    // A 16x16 32-bit icon in one colour drawn from the name, so each site's icon differs.
    const auto colour = static_cast<std::uint32_t>(std::hash<std::string>{}(name)) | 0xFF000000u;
    constexpr std::uint32_t SIDE = 16;
    constexpr std::uint32_t PIXELS = SIDE * SIDE * 4;
    constexpr std::uint32_t MASK = SIDE * 4; // one bit per pixel, rows padded to 32 bits
    // 40 header bytes, 1024 colour bytes and 64 mask bytes, so 1128 in all.
    constexpr std::uint32_t IMAGE = 40 + PIXELS + MASK;
    std::string bytes;
    PutLittleEndian(bytes, 0, 2);             // reserved
    PutLittleEndian(bytes, 1, 2);             // type: icon
    PutLittleEndian(bytes, 1, 2);             // one image
    bytes.push_back(static_cast<char>(SIDE)); // width
    bytes.push_back(static_cast<char>(SIDE)); // height
    PutLittleEndian(bytes, 0, 2);             // no palette, reserved
    PutLittleEndian(bytes, 1, 2);             // planes
    PutLittleEndian(bytes, 32, 2);            // bits per pixel
    PutLittleEndian(bytes, IMAGE, 4);         // image size
    // The 6-byte file header and one 16-byte directory entry come before the image.
    PutLittleEndian(bytes, 22, 4);            // image offset
    PutLittleEndian(bytes, 40, 4);            // bitmap header size
    PutLittleEndian(bytes, SIDE, 4);          // width
    PutLittleEndian(bytes, SIDE * 2, 4);      // height of colour and mask together
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 32, 2);
    PutLittleEndian(bytes, 0, 4); // no compression
    PutLittleEndian(bytes, PIXELS + MASK, 4);
    bytes.append(16, '\0'); // resolution and palette counts
    // Every pixel has the same colour, so the bottom-up row order of the bitmap does not matter.
    for (std::uint32_t i = 0; i < SIDE * SIDE; ++i) {
        PutLittleEndian(bytes, colour, 4);
    }
    // An all-zero AND mask hides no pixel.
    bytes.append(MASK, '\0');
    return bytes;
}

std::string DemoSite::OtherHostUrl(const std::string& path) const {
    return m_impl->OtherHostUrl(path);
}

// A circle in a 16-unit view box, served for the scalable-icon pages.
std::string DemoSite::SvgBytes() {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 "
           "16\">"
           "<title>Demo</title><circle cx=\"8\" cy=\"8\" r=\"7\" fill=\"#3070c0\"/></svg>\n";
}

std::string DemoSite::GifBytes() {
    // The length is given explicitly because the bytes contain NULs that would end a C string
    // early.
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00!\xF9\x04\x01\x00"
                       "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                       43);
}
