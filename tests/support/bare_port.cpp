#include "support/bare_port.h"

#include <sys/socket.h>

namespace test {

BarePort::BarePort(Mode mode)
    : m_socket(BindLoopback(mode == Mode::Silent ? 16 : NOT_LISTENING, SOCK_NONBLOCK)) {}

bool BarePort::TakeConnection() {
    return static_cast<bool>(
        tarn::UniqueFd(::accept4(m_socket.fd.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

std::string BarePort::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_socket.port) + path;
}

} // namespace test
