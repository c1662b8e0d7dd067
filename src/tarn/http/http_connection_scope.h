#pragma once

namespace tarn {

class HttpConnectionPool;

// While it lives, the HTTP exchanges of the thread that made it leave their connections open in
// the pool and reuse the pool's, as a browser does, and skip the hosts the pool knows did not
// answer. Outside a scope every exchange has a connection of its own. Scopes nest; the innermost
// one is used.
class HttpConnectionScope {
public:
    explicit HttpConnectionScope(HttpConnectionPool& pool);
    ~HttpConnectionScope();
    HttpConnectionScope(const HttpConnectionScope&) = delete;
    HttpConnectionScope& operator=(const HttpConnectionScope&) = delete;

    // The pool of the calling thread's innermost scope, or nullptr.
    static HttpConnectionPool* OfThisThread();

private:
    HttpConnectionPool* m_outer;
};

} // namespace tarn
