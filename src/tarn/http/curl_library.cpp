#include "tarn/http/curl_library.h"

#include <array>
#include <mutex>

namespace tarn {

namespace {

// The host it is lent for, and a few that the host's redirects lead to.
constexpr long KEPT_CONNECTIONS_PER_HANDLE = 4;

struct CurlShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};

// The global set-up and the shared caches in one object, so that the caches are cleaned up
// before the library is.
class CurlLibrary {
public:
    CurlLibrary() : m_initResult(curl_global_init(CURL_GLOBAL_DEFAULT)) {
        if (m_initResult != CURLE_OK) {
            return;
        }
        m_share.reset(curl_share_init());
        if (m_share && !(Set(CURLSHOPT_LOCKFUNC, Lock) && Set(CURLSHOPT_UNLOCKFUNC, Unlock) &&
                         Set(CURLSHOPT_USERDATA, static_cast<const void*>(this)) &&
                         Set(CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) &&
                         Set(CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS))) {
            m_share.reset();
        }
    }
    ~CurlLibrary() {
        m_share.reset();
        if (m_initResult == CURLE_OK) {
            curl_global_cleanup();
        }
    }
    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    bool Succeeded() const { return m_initResult == CURLE_OK; }
    CURLSH* Share() const { return m_share.get(); }

private:
    template <typename Value>
    bool Set(CURLSHoption option, Value value) {
        return curl_share_setopt(m_share.get(), option, value) == CURLSHE_OK;
    }

    // The library asks for one lock per kind of data and never holds two of one kind.
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* library) {
        static_cast<const CurlLibrary*>(library)->m_locks.at(static_cast<std::size_t>(data)).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* library) {
        static_cast<const CurlLibrary*>(library)
            ->m_locks.at(static_cast<std::size_t>(data))
            .unlock();
    }

    CURLcode m_initResult;
    // Taken while the object itself is read-only to everyone else.
    mutable std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    std::unique_ptr<CURLSH, CurlShareDeleter> m_share;
};

const CurlLibrary& Library() {
    static const CurlLibrary library;
    return library;
}

} // namespace

bool InitCurlOnce() {
    return Library().Succeeded();
}

CURLSH* SharedSessionsAndNames() {
    return Library().Share();
}

std::unique_ptr<HttpConnectionPool::Connections> MakeConnections() {
    auto connections = std::make_unique<HttpConnectionPool::Connections>();
    if (InitCurlOnce()) {
        connections->multi.reset(curl_multi_init());
    }
    if (connections->multi) {
        curl_multi_setopt(connections->multi.get(), CURLMOPT_MAXCONNECTS,
                          KEPT_CONNECTIONS_PER_HANDLE);
    }
    return connections;
}

} // namespace tarn
