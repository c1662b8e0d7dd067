#include "tarn/http/http_client.h"

#include "tarn/http/address_gate.h"
#include "tarn/http/curl_library.h"
#include "tarn/http/http_connection_pool.h"
#include "tarn/http/http_connection_scope.h"
#include "tarn/http/url_parts.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

namespace tarn {

namespace {

constexpr long MAX_REDIRECTS = 10;
constexpr long LOW_SPEED_BYTES_PER_SECOND = 1;
// How long the transfer waits on its sockets before it looks at the abort flag again.
constexpr int ABORT_CHECK_MILLISECONDS = 100;
// The most of a declined body read on to keep an HTTP/1.1 connection.
constexpr curl_off_t HTTP_DRAIN_LIMIT = 64 * 1024;

std::mutex& TimeoutsMutex() {
    static std::mutex mutex;
    return mutex;
}

HttpTimeouts& CurrentTimeouts() {
    static HttpTimeouts timeouts;
    return timeouts;
}

// Cuts the body into the units the receiver expects, holding at most one unit.
class BodySplitter {
public:
    BodySplitter(std::size_t unitSize, bool endUnitAtLineFeed, const HttpBodyReceiver& receiver)
        : m_unitSize(unitSize), m_endUnitAtLineFeed(endUnitAtLineFeed), m_receiver(receiver) {
        m_unit.reserve(unitSize);
    }

    bool Feed(std::string_view bytes) {
        while (!bytes.empty()) {
            std::size_t take = std::min(m_unitSize - m_unit.size(), bytes.size());
            bool unitEnds = m_unit.size() + take == m_unitSize;
            if (m_endUnitAtLineFeed) {
                const std::size_t lineFeed = bytes.substr(0, take).find('\n');
                if (lineFeed != std::string_view::npos) {
                    take = lineFeed + 1;
                    unitEnds = true;
                }
            }
            m_unit.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (unitEnds && !HandOver()) {
                return false;
            }
        }
        return true;
    }

    bool Finish() { return m_unit.empty() || HandOver(); }

    bool Stopped() const { return m_stopped; }

private:
    bool HandOver() {
        m_stopped = !m_receiver(m_unit);
        m_unit.clear();
        return !m_stopped;
    }

    std::size_t m_unitSize;
    bool m_endUnitAtLineFeed;
    const HttpBodyReceiver& m_receiver;
    std::string m_unit;
    bool m_stopped = false;
};

void StoreResponseHead(CURL* curl, HttpResponseHead* head) {
    if (head == nullptr) {
        return;
    }
    long status = 0;
    const char* contentType = nullptr;
    head->status =
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK ? status : 0;
    head->contentType = curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK &&
                                contentType != nullptr
                            ? contentType
                            : "";
}

struct Transfer {
    CURL* curl;
    BodySplitter& splitter;
    bool keepsConnections;
    HttpResponseHead* responseHead;
    bool bodyStarted = false;
    std::exception_ptr error{};
    curl_off_t received = 0;
    // After the receiver has declined: how much more of the body is read and dropped so that the
    // connection can carry the next request; negative once that is given up.
    curl_off_t drainLeft = 0;
};

// Ending an HTTP/1.1 transfer early costs its connection, which is dearer than a round trip's
// worth of bytes. HTTP/2 resets the stream and keeps the connection anyway.
curl_off_t DrainAllowance(const Transfer& transfer) {
    long version = 0;
    curl_off_t length = -1;
    if (!transfer.keepsConnections ||
        curl_easy_getinfo(transfer.curl, CURLINFO_HTTP_VERSION, &version) != CURLE_OK ||
        version >= CURL_HTTP_VERSION_2_0 ||
        curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
        return -1;
    }
    if (length < 0) {
        return HTTP_DRAIN_LIMIT;
    }
    const curl_off_t rest = length - transfer.received;
    return rest <= HTTP_DRAIN_LIMIT ? rest : -1;
}

// An exception must not unwind through the C library; it is kept and rethrown after it.
std::size_t OnBodyBytes(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    const bool wasStopped = transfer.splitter.Stopped();
    transfer.received += static_cast<curl_off_t>(bytes);
    try {
        if (!transfer.bodyStarted) {
            transfer.bodyStarted = true;
            StoreResponseHead(transfer.curl, transfer.responseHead);
        }
        if (!wasStopped && transfer.splitter.Feed({data, bytes})) {
            return bytes;
        }
    } catch (...) {
        transfer.error = std::current_exception();
        return 0;
    }
    if (!wasStopped) {
        transfer.drainLeft = DrainAllowance(transfer);
    } else {
        transfer.drainLeft -= static_cast<curl_off_t>(bytes);
    }
    return transfer.drainLeft >= 0 ? bytes : 0;
}

const char* NonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The variables OpenSSL itself reads name the authorities to trust in place of the system's:
// the bundle file and the hashed folder. The library's own default of each would otherwise stay
// in force beside them.
bool TrustAuthoritiesFromEnvironment(CURL* curl) {
    const char* caFile = NonEmptyEnvironment("SSL_CERT_FILE");
    const char* caFolder = NonEmptyEnvironment("SSL_CERT_DIR");
    if (caFile == nullptr && caFolder == nullptr) {
        return true;
    }
    return curl_easy_setopt(curl, CURLOPT_CAINFO, caFile) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_CAPATH, caFolder) == CURLE_OK;
}

bool Configure(CURL* curl, const std::string& url, Transfer& transfer, AddressGate& gate) {
    const HttpTimeouts timeouts = GetHttpTimeouts();
    const std::string userAgent(HTTP_USER_AGENT);
    const CURLcode results[] = {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str()),
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str()),
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS),
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L),
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L),
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(timeouts.connect.count())),
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, LOW_SPEED_BYTES_PER_SECOND),
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.stall.count())),
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count())),
        // Signals would be raised on whichever worker thread happens to run.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L),
        // An aborted exchange must not wait for a name server that never answers: the resolver
        // thread is left to finish on its own.
        curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L),
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyBytes),
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer),
        curl_easy_setopt(curl, CURLOPT_SHARE, SharedSessionsAndNames()),
    };
    return gate.Install() && TrustAuthoritiesFromEnvironment(curl) &&
           std::ranges::all_of(results, [](CURLcode result) { return result == CURLE_OK; });
}

// Runs the transfer in steps, so that an abort request is seen between them even while the
// peer is silent.
CURLcode Perform(CURL* curl, CURLM* multi, const std::atomic<bool>* abort) {
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running > 0 && !(abort != nullptr && abort->load());) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int queued = 0;
            const CURLMsg* message = curl_multi_info_read(multi, &queued);
            result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result
                                                                        : CURLE_FAILED_INIT;
        } else if (curl_multi_poll(multi, nullptr, 0, ABORT_CHECK_MILLISECONDS, nullptr) !=
                   CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi, curl);
    return result;
}

void StoreFinalUrl(CURL* curl, std::string* finalUrl) {
    const char* url = nullptr;
    if (finalUrl != nullptr && curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK &&
        url != nullptr) {
        *finalUrl = url;
    }
}

// A name that did not resolve, or a port that let the connection attempt run out its wait, is
// taken to stay so for the run.
void RememberUnanswered(CURL* curl, CURLcode result, UnansweringHosts& hosts) {
    const char* hop = nullptr;
    curl_off_t connected = 0;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &hop) != CURLE_OK || hop == nullptr) {
        return;
    }
    const std::optional<UrlParts> parts = ParseUrl(hop);
    if (!parts) {
        return;
    }
    if (result == CURLE_COULDNT_RESOLVE_HOST) {
        hosts.RememberUnresolvedName(parts->host);
    } else if (result == CURLE_OPERATION_TIMEDOUT &&
               curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
               connected == 0) {
        hosts.RememberSilentPort(parts->host, parts->port);
    }
}

bool SpokeHttp2(CURL* curl) {
    long version = 0;
    return curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version) == CURLE_OK &&
           version >= CURL_HTTP_VERSION_2_0;
}

HttpOutcome Get(const std::string& url, BodySplitter& splitter,
                const HttpExchangeControl& control) {
    const std::optional<UrlParts> parts = ParseUrl(url);
    if (!parts || !InitCurlOnce()) {
        return HttpOutcome::Failed;
    }
    HttpConnectionPool* const pool = HttpConnectionScope::OfThisThread();
    const std::string origin =
        parts->scheme + "://" + parts->host + ":" + std::to_string(parts->port);
    HttpConnectionPool::Lease lease =
        pool != nullptr ? pool->Take(origin, control.abort) : HttpConnectionPool::Lease();
    // Asked only now, since the host may have failed another exchange while this one waited.
    if (pool != nullptr && pool->Unanswering().Known(parts->host, parts->port)) {
        return HttpOutcome::Failed;
    }
    // Outside a scope the exchange's own handle closes its connection when it goes.
    const std::unique_ptr<HttpConnectionPool::Connections> own =
        pool == nullptr ? MakeConnections() : nullptr;
    HttpConnectionPool::Connections* const connections = pool != nullptr ? lease.Get() : own.get();
    CURLM* const multi = connections != nullptr ? connections->multi.get() : nullptr;
    const CurlEasy curl(curl_easy_init());
    Transfer transfer{curl.get(), splitter, pool != nullptr, control.responseHead};
    AddressGate gate(curl.get(), control.reach);
    CURLcode result = CURLE_FAILED_INIT;
    if (curl && multi != nullptr && Configure(curl.get(), parts->url, transfer, gate)) {
        result = Perform(curl.get(), multi, control.abort);
        StoreFinalUrl(curl.get(), control.finalUrl);
        StoreResponseHead(curl.get(), control.responseHead);
        if (control.firstHopNonPublic != nullptr) {
            *control.firstHopNonPublic = gate.FirstHopNonPublic();
        }
        if (pool != nullptr) {
            RememberUnanswered(curl.get(), result, pool->Unanswering());
            if (SpokeHttp2(curl.get())) {
                lease.SetMultiplexed();
            }
        }
    }
    if (transfer.error) {
        std::rethrow_exception(transfer.error);
    }
    if (splitter.Stopped()) {
        return HttpOutcome::Stopped;
    }
    if (result != CURLE_OK) {
        return HttpOutcome::Failed;
    }
    return splitter.Finish() ? HttpOutcome::Completed : HttpOutcome::Stopped;
}

} // namespace

HttpOutcome HttpGetTextPieces(const std::string& url, const HttpBodyReceiver& onPiece,
                              const HttpExchangeControl& control) {
    BodySplitter splitter(HTTP_TEXT_PIECE_MAX, true, onPiece);
    return Get(url, splitter, control);
}

HttpOutcome HttpGetBlocks(const std::string& url, const HttpBodyReceiver& onBlock,
                          const HttpExchangeControl& control) {
    BodySplitter splitter(HTTP_BLOCK_SIZE, false, onBlock);
    return Get(url, splitter, control);
}

HttpTimeouts GetHttpTimeouts() {
    std::lock_guard lock(TimeoutsMutex());
    return CurrentTimeouts();
}

void SetHttpTimeoutsForTesting(const HttpTimeouts& timeouts) {
    std::lock_guard lock(TimeoutsMutex());
    CurrentTimeouts() = timeouts;
}

} // namespace tarn
