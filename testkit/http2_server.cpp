#include "testkit/http2_server.h"

#include "testkit/loopback_socket.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace test {

namespace {

constexpr auto START_WAIT = std::chrono::seconds(10);

// A free port: the system picks one for a socket that is then closed for the server to take.
int FreePort() {
    return BindLoopback(NOT_LISTENING).port;
}

bool Accepts(int port) {
    const tarn::UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return client && ::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address),
                               sizeof address) == 0;
}

} // namespace

Http2Server::Http2Server(const std::filesystem::path& certificate, const std::filesystem::path& key)
    : m_folder(m_dir / "htdocs"), m_log(m_dir / "server.log"), m_port(FreePort()) {
    std::filesystem::create_directories(m_folder);
    const tarn::UniqueFd log(::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    // Line-buffered, so that the log can be read while the server runs.
    m_server = tarn::ChildProcess::Spawn(
        {"stdbuf", "-oL", "nghttpd", "--verbose", "--address", "127.0.0.1", "--htdocs",
         m_folder.string(), std::to_string(m_port), key.string(), certificate.string()},
        {{log.Get(), 1}});
    const auto deadline = std::chrono::steady_clock::now() + START_WAIT;
    while (m_server && !Accepts(m_port)) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("nghttpd did not start (is nghttp2-server installed?)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!m_server) {
        throw std::runtime_error("cannot start nghttpd");
    }
}

Http2Server::~Http2Server() {
    m_server->End(std::chrono::milliseconds(0));
}

std::string Http2Server::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

std::size_t Http2Server::CountConnections() const {
    // The readiness probe made a connection of its own without speaking HTTP/2; a session is
    // counted once it sent a frame.
    return CountInLog(R"(\[id=(\d+)\] \[[ 0-9.]+\] recv)");
}

std::size_t Http2Server::CountRequests() const {
    return CountInLog(R"((\[id=\d+\] \[[ 0-9.]+\] recv \(stream_id=\d+\)) :method:)");
}

std::size_t Http2Server::CountInLog(const std::string& pattern) const {
    const std::string log = ReadFile(m_log);
    const std::regex expression(pattern);
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), expression);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found.size();
}

} // namespace test
