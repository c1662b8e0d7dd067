#include "tarn/http/http_connection_scope.h"

#include "tarn/http/curl_library.h"

namespace tarn {

namespace {

// Enough for the hosts a run visits; sixteen workers keeping this many stay well under the
// usual limit of 1024 open descriptors.
constexpr long KEPT_CONNECTIONS_PER_THREAD = 32;

thread_local HttpConnectionScope::Connections* t_connections = nullptr;

} // namespace

HttpConnectionScope::HttpConnectionScope()
    : m_connections(std::make_unique<Connections>()), m_outer(t_connections) {
    if (InitCurlOnce()) {
        m_connections->multi.reset(curl_multi_init());
    }
    if (m_connections->multi) {
        curl_multi_setopt(m_connections->multi.get(), CURLMOPT_MAXCONNECTS,
                          KEPT_CONNECTIONS_PER_THREAD);
        t_connections = m_connections.get();
    }
}

HttpConnectionScope::~HttpConnectionScope() {
    if (t_connections == m_connections.get()) {
        t_connections = m_outer;
    }
}

HttpConnectionScope::Connections* HttpConnectionScope::OfThisThread() {
    return t_connections;
}

} // namespace tarn
