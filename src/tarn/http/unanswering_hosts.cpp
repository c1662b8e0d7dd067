#include "tarn/http/unanswering_hosts.h"

namespace tarn {

void UnansweringHosts::RememberSilentPort(const std::string& host, std::uint16_t port) {
    std::lock_guard lock(m_mutex);
    m_hosts.insert(Key(host, port));
}

void UnansweringHosts::RememberUnresolvedName(const std::string& host) {
    std::lock_guard lock(m_mutex);
    m_hosts.insert(host);
}

bool UnansweringHosts::Known(const std::string& host, std::uint16_t port) const {
    std::lock_guard lock(m_mutex);
    return m_hosts.contains(host) || m_hosts.contains(Key(host, port));
}

std::string UnansweringHosts::Key(const std::string& host, std::uint16_t port) {
    // A name never holds a colon; an IPv6 address is kept in its brackets.
    return host + ":" + std::to_string(port);
}

} // namespace tarn
