#pragma once

#include "tarn/http/unanswering_hosts.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarn {

// The connections a run keeps, shared by all its threads: an exchange goes over an idle
// connection to its host whichever thread opened it, one exchange at a time on each. A host gets
// at most CONNECTIONS_PER_HOST at once, one while it has not answered yet and when it speaks
// HTTP/2; an exchange beyond that waits for one to come free. It also remembers the hosts that
// did not answer. Ending the pool closes every connection it kept. HttpConnectionScope lends it
// to a thread's exchanges.
//
// The pool lends whole multi handles, one thread at a time, rather than sharing one: requests of
// several threads would be streams on one HTTP/2 connection only if one thread drove them all,
// and the receivers of the bodies run on the thread that asked. An HTTP/2 host therefore carries
// one exchange at a time, the others queued on its connection's turn.
class HttpConnectionPool {
public:
    // A browser's six are for one user's page of many parts; a run's pages and icons are a few
    // small files per host, and two keep a slow answer from holding up the rest without a small
    // site seeing a crowd.
    static constexpr std::size_t CONNECTIONS_PER_HOST = 2;

    HttpConnectionPool();
    ~HttpConnectionPool();
    HttpConnectionPool(const HttpConnectionPool&) = delete;
    HttpConnectionPool& operator=(const HttpConnectionPool&) = delete;

    // The connections one exchange may use, and the ones it opens.
    struct Connections;
    class Lease;

    // Waits until the host ("scheme://host:port") has a connection to spare, or may open one.
    // An empty lease when the abort flag was raised meanwhile or no connection can be made.
    Lease Take(const std::string& origin, const std::atomic<bool>* abort);

    UnansweringHosts& Unanswering() { return m_unanswering; }

private:
    struct Origin {
        std::size_t lent = 0;
        // Until a first exchange is over the host's protocol is not known, and a second
        // connection would be one too many for HTTP/2; it resumes the first one's TLS session.
        bool answered = false;
        bool multiplexed = false;
        std::vector<std::unique_ptr<Connections>> idle;

        std::size_t Limit() const { return answered && !multiplexed ? CONNECTIONS_PER_HOST : 1; }
    };

    void GiveBack(const std::string& origin, std::unique_ptr<Connections> connections,
                  bool multiplexed);

    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::map<std::string, Origin, std::less<>> m_origins;
    UnansweringHosts m_unanswering;
};

// Hands the pool's connections back when the exchange is over.
class HttpConnectionPool::Lease {
public:
    Lease() = default;
    Lease(HttpConnectionPool& pool, std::string origin, std::unique_ptr<Connections> connections);
    ~Lease();
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Connections* Get() const { return m_connections.get(); }
    // The host answered over HTTP/2, which carries all its exchanges on one connection.
    void SetMultiplexed() { m_multiplexed = true; }

private:
    HttpConnectionPool* m_pool = nullptr;
    std::string m_origin;
    std::unique_ptr<Connections> m_connections;
    bool m_multiplexed = false;
};

} // namespace tarn
