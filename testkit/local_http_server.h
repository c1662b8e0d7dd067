#pragma once

#include <filesystem>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A real HTTP or HTTPS server on 127.0.0.1 (or another address of the machine) at a port the
// system picks, for tests of code that talks HTTP. Register handlers on Server() first, then
// Start(); every request is kept in a log. The pre-routing handler is taken by that log.
// Connections are kept alive between requests as a common web server keeps them.
class LocalHttpServer {
public:
    // The certificate and key an HTTPS server presents, PEM files.
    struct TlsIdentity {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    struct Request {
        std::string method;
        std::string target; // the path with its query, or the absolute URL sent to a proxy
        httplib::Headers headers;
        int clientPort = 0; // tells the connections apart
    };

    LocalHttpServer();
    // Plain HTTP on another address, such as one a test gave the loopback of a private network.
    explicit LocalHttpServer(std::string address);
    explicit LocalHttpServer(const TlsIdentity& identity);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Server() { return *m_server; }
    void Start();

    // GETs of the pattern answered with a body that never ends: the chunk again and again as
    // fast as the client reads, or one byte a second, too fast for a low-speed limit to act.
    void ServeEndless(const std::string& pattern, const std::string& contentType,
                      std::string chunk);
    void ServeTrickling(const std::string& pattern, const std::string& contentType, char byte);

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" (or https, or the address listened on) followed by the path.
    std::string Url(const std::string& path) const;
    // The same with another name of this machine, such as "localhost".
    std::string UrlOn(const std::string& host, const std::string& path) const;

    std::vector<Request> Requests() const;
    std::size_t CountRequests(const std::string& target) const;
    // Connections that carried at least one request.
    std::size_t CountConnections() const;
    // TLS handshakes the server took part in, and those that resumed an earlier session; both
    // zero for plain HTTP.
    struct TlsHandshakes {
        long all = 0;
        long resumed = 0;
    };
    TlsHandshakes CountTlsHandshakes() const;

private:
    void Bind();

    std::unique_ptr<httplib::Server> m_server;
    std::string m_scheme;
    std::string m_address = "127.0.0.1";
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

} // namespace test
