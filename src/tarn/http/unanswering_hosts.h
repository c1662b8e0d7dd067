#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace tarn {

// The hosts that gave no answer in a run: a port that let a connection attempt run out its wait,
// a name that did not resolve. A dead host then costs the run one wait, not one per favorite.
class UnansweringHosts {
public:
    void RememberSilentPort(const std::string& host, std::uint16_t port);
    void RememberUnresolvedName(const std::string& host);

    bool Known(const std::string& host, std::uint16_t port) const;

private:
    static std::string Key(const std::string& host, std::uint16_t port);

    mutable std::mutex m_mutex;
    // "host:port" for a silent port, the bare host for a name.
    std::set<std::string, std::less<>> m_hosts;
};

} // namespace tarn
