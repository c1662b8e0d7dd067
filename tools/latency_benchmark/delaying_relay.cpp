/*
 * Forwards TCP connections over loopback with added delay, all on one background thread. The
 * constructor opens one listener per target on a kernel-chosen port and then starts the loop. Each
 * pass polls the listeners and every read side that is still open, accepts new clients by
 * connecting to the matching target, reads the available bytes into time-stamped chunks, writes
 * out the chunks that are due, and drops finished connections. The poll timeout is the earliest
 * due time or 50 ms, whichever comes first, so the destructor's stop flag is seen within that
 * time. m_accepted and m_stop are atomics read across threads; m_ports is filled before the thread
 * starts.
 */
#include "delaying_relay.h"

#include "tarn/platform/unique_fd.h"
#include "tarn/platform/write_all.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <deque>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// How often the loop looks at its stop flag when nothing else wakes it.
constexpr int IDLE_POLL_MILLISECONDS = 50;
// Each recv takes at most this much, so a larger burst is split over chunks read on successive
// passes.
constexpr std::size_t READ_SIZE = 64 * 1024;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back into port. A
// failure at any step throws.
tarn::UniqueFd Listen(int& port) {
    tarn::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (!fd || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), SOMAXCONN) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the relay cannot listen");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Turns off Nagle batching so a small chunk leaves as soon as it is due, and the only delay is the
// relay's own. The setsockopt result is ignored.
void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Bytes read from one side, handed to the other when due; an empty chunk is the end.
struct Chunk {
    Clock::time_point due;
    std::string bytes;
};

// One way through a connection. readEnded stops polling from once recv has given 0 or an error.
// writeEnded is set after the end has been passed on with shutdown.
struct Direction {
    // from and to are the Connection's descriptors, taken with Get.
    int from = -1;
    int to = -1;
    std::deque<Chunk> pending;
    bool readEnded = false;
    bool writeEnded = false;
    // Set only on the up direction, so only the client's first chunk carries the extra round trip.
    bool handshakeOwed = false;
};

struct Connection {
    tarn::UniqueFd client;
    tarn::UniqueFd server;
    Direction up;   // client to server
    Direction down; // server to client
    bool broken = false;
    // A connection is finished after a failed write, or once both directions have delivered their
    // end chunk.
    bool Done() const { return broken || (up.writeEnded && down.writeEnded); }
};

} // namespace

class DelayingRelay::Loop {
public:
    // Integer division halves the round trip: 50 ms gives 25 ms each way, and 51 ms also gives 25
    // ms.
    Loop(const std::vector<int>& targetPorts, std::chrono::milliseconds roundTrip)
        : m_targets(targetPorts), m_oneWay(roundTrip / 2), m_handshake(roundTrip) {
        // A peer that has gone must fail the write, not end the process.
        ::signal(SIGPIPE, SIG_IGN);
        for (std::size_t i = 0; i < targetPorts.size(); ++i) {
            int port = 0;
            m_listeners.push_back(Listen(port));
            m_ports.push_back(port);
        }
        // The thread starts last, after m_listeners and m_ports are complete; Run never changes
        // either of them.
        m_thread = std::thread([this] { Run(); });
    }
    ~Loop() {
        // The loop sees the flag within one poll timeout, at most 50 ms, and then join returns.
        m_stop = true;
        m_thread.join();
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // at throws std::out_of_range for an index past the last target.
    int Port(std::size_t target) const { return m_ports.at(target); }
    std::size_t Connections() const { return m_accepted.load(); }

private:
    void Run() {
        while (!m_stop) {
            // The first m_listeners.size() entries are the listeners; the rest line up with
            // reading index by index, which is how the revents are mapped back below.
            std::vector<pollfd> polled;
            for (const tarn::UniqueFd& listener : m_listeners) {
                polled.push_back({listener.Get(), POLLIN, 0});
            }
            std::vector<Direction*> reading;
            for (Connection& connection : m_connections) {
                for (Direction* direction : {&connection.up, &connection.down}) {
                    if (!direction->readEnded) {
                        polled.push_back({direction->from, POLLIN, 0});
                        reading.push_back(direction);
                    }
                }
            }
            ::poll(polled.data(), polled.size(), Timeout());
            for (std::size_t i = 0; i < m_listeners.size(); ++i) {
                if ((polled[i].revents & POLLIN) != 0) {
                    Accept(i);
                }
            }
            for (std::size_t i = 0; i < reading.size(); ++i) {
                // Any event, including POLLHUP or POLLERR, leads to Read, where recv returns 0 or
                // -1 and records the end.
                if (polled[m_listeners.size() + i].revents != 0) {
                    Read(*reading[i]);
                }
            }
            // Every pass delivers for every connection, so due chunks go out even when poll woke
            // only because of the timeout.
            for (Connection& connection : m_connections) {
                Deliver(connection, connection.up);
                Deliver(connection, connection.down);
            }
            m_connections.remove_if([](const Connection& connection) { return connection.Done(); });
        }
    }

    int Timeout() const {
        Clock::time_point next = Clock::now() + std::chrono::milliseconds(IDLE_POLL_MILLISECONDS);
        for (const Connection& connection : m_connections) {
            for (const Direction* direction : {&connection.up, &connection.down}) {
                if (!direction->pending.empty()) {
                    next = std::min(next, direction->pending.front().due);
                }
            }
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        return static_cast<int>(std::max<decltype(wait)>(wait, 0));
    }

    void Accept(std::size_t target) {
        // If the accept, the socket or the blocking connect to the target fails, the function
        // returns and the connection is neither counted nor kept.
        tarn::UniqueFd client(::accept4(m_listeners[target].Get(), nullptr, nullptr, SOCK_CLOEXEC));
        tarn::UniqueFd server(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in address = Loopback(m_targets[target]);
        if (!client || !server ||
            ::connect(server.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                0) {
            return;
        }
        // Counted only after both sides are set up.
        ++m_accepted;
        NoDelay(client.Get());
        NoDelay(server.Get());
        Connection& connection = m_connections.emplace_back();
        // The descriptors are copied with Get before the moves below. list::emplace_back keeps
        // this element's address stable.
        connection.up.from = connection.down.to = client.Get();
        connection.up.to = connection.down.from = server.Get();
        connection.client = std::move(client);
        connection.server = std::move(server);
        connection.up.handshakeOwed = true;
    }

    void Read(Direction& direction) {
        std::string bytes(READ_SIZE, '\0');
        const ssize_t count = ::recv(direction.from, bytes.data(), bytes.size(), 0);
        // recv returns 0 at the peer's end and -1 on an error; both leave bytes empty, which
        // becomes the end chunk.
        bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        Clock::time_point due = Clock::now() + m_oneWay;
        if (std::exchange(direction.handshakeOwed, false)) {
            due += m_handshake;
        }
        // Chunks keep their order even when the first one waited longer.
        if (!direction.pending.empty()) {
            // A chunk is never due before the one ahead of it. With a 100 ms round trip, the
            // client's first chunk read at t is due at t+150; a second chunk read at t+10 would be
            // due at t+60 and is raised to t+150.
            due = std::max(due, direction.pending.back().due);
        }
        direction.readEnded = bytes.empty();
        direction.pending.push_back({due, std::move(bytes)});
    }

    void Deliver(Connection& connection, Direction& direction) {
        // Handles every due chunk in order. An empty chunk half-closes the target's write side,
        // passing the end on. A failed write marks the connection broken, and the chunk is still
        // popped.
        while (!direction.pending.empty() && direction.pending.front().due <= Clock::now()) {
            const std::string& bytes = direction.pending.front().bytes;
            if (bytes.empty()) {
                ::shutdown(direction.to, SHUT_WR);
                direction.writeEnded = true;
            } else if (!tarn::WriteAll(direction.to, bytes)) {
                connection.broken = true;
            }
            direction.pending.pop_front();
        }
    }

    // m_targets, m_listeners and m_ports share one index per target.
    std::vector<int> m_targets;
    std::chrono::milliseconds m_oneWay;
    std::chrono::milliseconds m_handshake;
    std::vector<tarn::UniqueFd> m_listeners;
    std::vector<int> m_ports;
    // A list, so that the directions polled and delayed keep their addresses.
    std::list<Connection> m_connections;
    std::atomic<std::size_t> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// If a listener cannot be opened, Loop's constructor throws, and so does this one.
DelayingRelay::DelayingRelay(const std::vector<int>& targetPorts,
                             std::chrono::milliseconds roundTrip)
    : m_loop(std::make_unique<Loop>(targetPorts, roundTrip)) {}

// Defined here, where Loop is complete. Destruction stops the loop and joins its thread.
DelayingRelay::~DelayingRelay() = default;

int DelayingRelay::Port(std::size_t target) const {
    return m_loop->Port(target);
}

std::size_t DelayingRelay::Connections() const {
    return m_loop->Connections();
}
