#pragma once

#include "tarn/http/http_connection_pool.h"

#include <curl/curl.h>
#include <memory>

namespace tarn {

struct CurlEasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// Set up at the first call, since the library's global set-up is not thread-safe. False when it
// failed; no handle may be made then.
bool InitCurlOnce();

// What every exchange of the process shares, whichever thread makes it: TLS sessions, so that a
// new connection to a host resumes the last one's session, and resolved names. Connections are
// not shared here: the library's shared connection cache is not safe between threads in this
// version, so a pool lends whole multi handles instead. Null when the library could not be set
// up.
CURLSH* SharedSessionsAndNames();

// A multi handle keeps its connections after each transfer until it is cleaned up; one thread
// at a time drives it.
struct HttpConnectionPool::Connections {
    CurlMulti multi;
};

// Null inside when the library could not be set up.
std::unique_ptr<HttpConnectionPool::Connections> MakeConnections();

} // namespace tarn
