#pragma once

#include "tarn/http/address_reach.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tarn {

// The only User-Agent header every request carries.
inline constexpr std::string_view HTTP_USER_AGENT = "Qelvari V1.0";

// A text piece ends after a line feed or at this many bytes: a 4096-byte read buffer that is
// asked for at most 4095 characters, its terminating zero among them.
inline constexpr std::size_t HTTP_TEXT_PIECE_MAX = 4094;

// Binary blocks are this size, every one full except the last.
inline constexpr std::size_t HTTP_BLOCK_SIZE = 4096;

enum class HttpOutcome {
    Completed, // the whole body was handed over
    Stopped,   // the receiver declined a piece
    Failed,    // the URL could not be used, the connection or the transfer broke, the peer's
               // certificate did not verify, a time limit ran out, the reach refused an address,
               // or the exchange was aborted
};

// Takes the body in order, one piece or block at a time (zero bytes included); returning false
// ends the transfer. The bytes are only valid during the call.
using HttpBodyReceiver = std::function<bool(std::string_view bytes)>;

// What the final response said of itself, after redirects.
struct HttpResponseHead {
    long status = 0;         // 0 when no response arrived
    std::string contentType; // as sent, empty when absent
};

// What a caller may ask of an exchange besides its body.
struct HttpExchangeControl {
    // Raised by any thread, it ends the exchange within a tenth of a second.
    const std::atomic<bool>* abort = nullptr;
    // Receives the URL the body came from, after redirects.
    std::string* finalUrl = nullptr;
    // Filled before the first piece of the body is handed over, so that the receiver can judge
    // the body by it, and again at the end.
    HttpResponseHead* responseHead = nullptr;
    // Where the exchange may connect to.
    AddressReach reach = AddressReach::Anywhere;
    // Receives whether the first request went to an address that is not public.
    bool* firstHopNonPublic = nullptr;
};

// GET of an http or https URL over a connection of its own, or one of the pool that the thread's
// HttpConnectionScope lends; HTTP/2 when a TLS peer offers it. When the receiver declines a piece
// of an HTTP/1.1 body whose rest is small, the rest is read and dropped so that the kept
// connection can carry the next request. TLS peers are verified against the system's certificate
// authorities, or, when $SSL_CERT_FILE or $SSL_CERT_DIR is set, only against those of the bundle
// file and the hashed folder they name. The status code is not examined: an error response hands
// over its body like any other. Redirects are followed. An exception thrown by the receiver ends
// the transfer and is passed on to the caller.
HttpOutcome HttpGetTextPieces(const std::string& url, const HttpBodyReceiver& onPiece,
                              const HttpExchangeControl& control = {});
HttpOutcome HttpGetBlocks(const std::string& url, const HttpBodyReceiver& onBlock,
                          const HttpExchangeControl& control = {});

// How long a silent peer may hold a request before it fails.
struct HttpTimeouts {
    // Long enough for TCP's retries to reach any live host; a connection scope's host that lets
    // it run out is not tried again in the run.
    std::chrono::milliseconds connect{std::chrono::seconds(20)};
    // A transfer that moves less than one byte a second for this long fails.
    std::chrono::seconds stall{60};
    // No exchange lasts longer: room for a peer that uses up the connect wait and then sends a
    // page head or an icon at a slow modem's pace, while a trickling peer frees its worker.
    std::chrono::milliseconds total{std::chrono::minutes(2)};
};

HttpTimeouts GetHttpTimeouts();

// Applies to requests that start afterwards; tests shorten the waits with it.
void SetHttpTimeoutsForTesting(const HttpTimeouts& timeouts);

} // namespace tarn
