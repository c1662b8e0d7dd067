#pragma once

#include "tarn/http/http_connection_scope.h"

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
// new connection to a host resumes the last one's session, and resolved names. Connections
// themselves are not shared between threads, which the library does not do safely; they are
// kept per thread by a scope. Null when the library could not be set up.
CURLSH* SharedSessionsAndNames();

// A multi handle keeps its connections after each transfer until it is cleaned up.
struct HttpConnectionScope::Connections {
    CurlMulti multi;
};

} // namespace tarn
