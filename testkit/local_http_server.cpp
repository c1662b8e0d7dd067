/*
 * Wraps a cpp-httplib server for tests. Every constructor binds at once to a port the system
 * picks, so Port and Url work before Start. Start runs the listen loop on its own thread, and the
 * destructor stops and joins it. A pre-routing hook appends each request to a log under the mutex,
 * and Requests, CountRequests and CountConnections read that log. Handlers must be registered,
 * through Server() or the Serve methods, before Start.
 */
#include "testkit/local_http_server.h"

#include <chrono>
#include <set>
#include <stdexcept>

namespace test {

namespace {

// The most requests one kept-alive connection carries before the server closes it.
constexpr std::size_t KEPT_ALIVE_REQUESTS = 100;

} // namespace

LocalHttpServer::LocalHttpServer()
    : m_server(std::make_unique<httplib::Server>()), m_scheme("http") {
    Bind();
}

LocalHttpServer::LocalHttpServer(std::string address)
    : m_server(std::make_unique<httplib::Server>()), m_scheme("http"),
      m_address(std::move(address)) {
    Bind();
}

LocalHttpServer::LocalHttpServer(const TlsIdentity& identity)
    : m_server(
          std::make_unique<httplib::SSLServer>(identity.certificate.c_str(), identity.key.c_str())),
      m_scheme("https") {
    // The TLS server reports itself invalid when the certificate or key cannot be loaded.
    if (!m_server->is_valid()) {
        throw std::runtime_error("cannot load the certificate of a local HTTPS server");
    }
    Bind();
}

void LocalHttpServer::Bind() {
    m_port = m_server->bind_to_any_port(m_address);
    if (m_port <= 0) {
        throw std::runtime_error("cannot bind a local HTTP server");
    }
    // The library's default closes a connection after its fifth request.
    m_server->set_keep_alive_max_count(KEPT_ALIVE_REQUESTS);
    // Kept as it arrives, before it is answered, so a client that has returned is always in it.
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(
            {request.method, request.target, request.headers, request.remote_port});
        // Unhandled lets routing go on to the handlers registered for the path.
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

void LocalHttpServer::ServeEndless(const std::string& pattern, const std::string& contentType,
                                   std::string chunk) {
    // The chunk moves into the handler once and is copied into each response's provider. The
    // provider ignores the offset and returns what sink.write returns, so the stream ends only
    // when a write fails, for instance once the client has gone.
    m_server->Get(pattern, [contentType, chunk = std::move(chunk)](const httplib::Request&,
                                                                   httplib::Response& response) {
        response.set_chunked_content_provider(contentType,
                                              [chunk](std::size_t, httplib::DataSink& sink) {
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
}

void LocalHttpServer::ServeTrickling(const std::string& pattern, const std::string& contentType,
                                     char byte) {
    m_server->Get(pattern,
                  [contentType, byte](const httplib::Request&, httplib::Response& response) {
                      response.set_chunked_content_provider(
                          contentType, [byte](std::size_t, httplib::DataSink& sink) {
                              // The sleep runs on a server handler thread, so each trickling
                              // response holds one thread for as long as the client keeps reading.
                              std::this_thread::sleep_for(std::chrono::seconds(1));
                              return sink.write(&byte, 1);
                          });
                  });
}

LocalHttpServer::~LocalHttpServer() {
    // stop makes listen_after_bind return, so the join cannot wait forever. If Start never ran,
    // the thread is not joinable and nothing is joined.
    m_server->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LocalHttpServer::Start() {
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Start returns only once the listen loop reports that it is running. The wait has no time
    // limit.
    while (!m_server->is_running()) {
        std::this_thread::yield();
    }
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return UrlOn(m_address, path);
}

std::string LocalHttpServer::UrlOn(const std::string& host, const std::string& path) const {
    return m_scheme + "://" + host + ":" + std::to_string(m_port) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LocalHttpServer::CountRequests(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (const Request& request : m_requests) {
        count += request.target == target ? 1u : 0u;
    }
    return count;
}

std::size_t LocalHttpServer::CountConnections() const {
    std::lock_guard lock(m_mutex);
    // Connections are told apart only by client port. For example, requests from ports 50000,
    // 50000 and 50002 count as two.
    std::set<int> clientPorts;
    for (const Request& request : m_requests) {
        clientPorts.insert(request.clientPort);
    }
    return clientPorts.size();
}

LocalHttpServer::TlsHandshakes LocalHttpServer::CountTlsHandshakes() const {
    // Only the TLS constructor makes an SSLServer, so a plain server gets zeros.
    const auto* secure = dynamic_cast<const httplib::SSLServer*>(m_server.get());
    if (secure == nullptr) {
        return {};
    }
    SSL_CTX* context = secure->ssl_context();
    // Both counters belong to the server's SSL context: handshakes accepted in server mode, and
    // how many of those reused a cached session.
    return {SSL_CTX_sess_accept(context), SSL_CTX_sess_hits(context)};
}

} // namespace test
