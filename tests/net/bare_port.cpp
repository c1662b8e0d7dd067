/*
 * Holds a loopback TCP port that no server answers. The constructor binds a nonblocking socket to
 * a port the kernel picks, and listens only in Silent mode, so connections queue there unaccepted.
 * In the other modes the port stays bound but never listens. Url addresses the port, and
 * TakeConnection reports whether anything connected.
 */
#include "bare_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace test {

BarePort::BarePort(Mode mode)
    : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    // A zeroed port lets bind take any free port; getsockname then writes the chosen one back into
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (!m_socket || ::bind(m_socket.Get(), generic, length) != 0 ||
        ::getsockname(m_socket.Get(), generic, &length) != 0 ||
        (mode == Mode::Silent && ::listen(m_socket.Get(), 16) != 0)) {
        throw std::runtime_error("cannot hold a local port");
    }
    m_port = ntohs(address.sin_port);
}

bool BarePort::TakeConnection() {
    // Because the socket is nonblocking, accept4 returns at once, so this is true only if a
    // connection was already waiting.
    return static_cast<bool>(
        tarn::UniqueFd(::accept4(m_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

std::string BarePort::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

} // namespace test
