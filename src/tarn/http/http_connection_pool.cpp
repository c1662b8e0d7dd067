/*
 * Lends an origin's multi handles to one exchange at a time under one mutex. Take waits until the
 * origin's lent count is under its limit, then hands over the last returned idle handle or a new
 * one. The Lease's destructor gives it back: it lowers the count, marks the origin answered, keeps
 * the handle if there is room and wakes the waiters.
 */
#include "tarn/http/http_connection_pool.h"

#include "tarn/http/curl_library.h"

#include <chrono>
#include <utility>

namespace tarn {

namespace {

// How long a waiting exchange sleeps before it looks at its abort flag again.
constexpr std::chrono::milliseconds ABORT_CHECK{100};

} // namespace

HttpConnectionPool::HttpConnectionPool() = default;

HttpConnectionPool::~HttpConnectionPool() = default;

HttpConnectionPool::Lease HttpConnectionPool::Take(const std::string& origin,
                                                   const std::atomic<bool>* abort) {
    std::unique_ptr<Connections> connections;
    {
        std::unique_lock lock(m_mutex);
        Origin& host = m_origins[origin];
        while (host.lent >= host.Limit()) {
            if (abort != nullptr && abort->load()) {
                return {};
            }
            // The timed wait lets a raised abort flag be seen within ABORT_CHECK even when no
            // lease comes back.
            m_returned.wait_for(lock, ABORT_CHECK);
        }
        ++host.lent;
        if (!host.idle.empty()) {
            connections = std::move(host.idle.back());
            host.idle.pop_back();
        }
    }
    // Made outside the lock; if it fails, the lease still counts against the origin and carries a
    // handle without a multi, which GiveBack then drops.
    if (!connections) {
        connections = MakeConnections();
    }
    return Lease(*this, origin, std::move(connections));
}

void HttpConnectionPool::GiveBack(const std::string& origin,
                                  std::unique_ptr<Connections> connections, bool multiplexed) {
    {
        std::lock_guard lock(m_mutex);
        Origin& host = m_origins[origin];
        --host.lent;
        host.answered = true;
        host.multiplexed = host.multiplexed || multiplexed;
        // Room counts lent handles too: with a limit of 1, nothing lent and one idle, a second
        // returned handle is dropped.
        if (connections && connections->multi && host.idle.size() + host.lent < host.Limit()) {
            host.idle.push_back(std::move(connections));
        }
    }
    m_returned.notify_all();
    // What was not kept closes here, outside the lock.
}

HttpConnectionPool::Lease::Lease(HttpConnectionPool& pool, std::string origin,
                                 std::unique_ptr<Connections> connections)
    : m_pool(&pool), m_origin(std::move(origin)), m_connections(std::move(connections)) {}

// Nulling the source's pool keeps a moved-from lease from giving back a second time.
HttpConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)), m_origin(std::move(other.m_origin)),
      m_connections(std::move(other.m_connections)), m_multiplexed(other.m_multiplexed) {}

HttpConnectionPool::Lease::~Lease() {
    if (m_pool != nullptr) {
        m_pool->GiveBack(m_origin, std::move(m_connections), m_multiplexed);
    }
}

} // namespace tarn
