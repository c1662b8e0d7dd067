#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

// A link with real latency on this machine: listens on 127.0.0.1 at one port per target and
// passes each connection's bytes on to the target port, every chunk in either direction half a
// round trip late. The kernel completes a TCP handshake at once, so a new connection's first
// bytes wait one round trip more, what the handshake would have cost.
class DelayingRelay {
public:
    DelayingRelay(const std::vector<int>& targetPorts, std::chrono::milliseconds roundTrip);
    ~DelayingRelay();
    DelayingRelay(const DelayingRelay&) = delete;
    DelayingRelay& operator=(const DelayingRelay&) = delete;

    // The port that leads to the target of the same index.
    int Port(std::size_t target) const;
    // Connections accepted so far, over all ports.
    std::size_t Connections() const;

private:
    class Loop;
    std::unique_ptr<Loop> m_loop;
};
