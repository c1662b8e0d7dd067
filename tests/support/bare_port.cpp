#include "support/bare_port.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace test {

namespace {

// The system keeps one connection more than the backlog; further connection attempts are then
// dropped without a word, and the client's retries go unanswered too.
constexpr int QUEUE_FILLERS = 2;

// The socket is non-blocking, so connect returns EINPROGRESS at once instead of waiting for an
// answer, and that counts as success here.
tarn::UniqueFd ConnectWithoutWaiting(int port) {
    tarn::UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (!client || (::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address),
                              sizeof address) != 0 &&
                    errno != EINPROGRESS)) {
        throw std::runtime_error("cannot fill the queue of a port on 127.0.0.1");
    }
    return client;
}

} // namespace

BarePort::BarePort(Mode mode)
    : m_socket(BindLoopback(mode == Mode::Silent ? 16 : NOT_LISTENING, SOCK_NONBLOCK)) {
    if (mode != Mode::Dropping) {
        return;
    }
    if (::listen(m_socket.fd.Get(), 0) != 0) {
        throw std::runtime_error("cannot listen on a port on 127.0.0.1");
    }
    for (int i = 0; i < QUEUE_FILLERS; ++i) {
        m_queued.push_back(ConnectWithoutWaiting(m_socket.port));
    }
}

bool BarePort::TakeConnection() {
    // The accepted connection is closed as soon as it has been tested.
    return static_cast<bool>(
        tarn::UniqueFd(::accept4(m_socket.fd.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

std::string BarePort::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_socket.port) + path;
}

} // namespace test
