#pragma once

#include <memory>

namespace tarn {

// While it lives, the HTTP exchanges of the thread that made it leave their connections open and
// reuse them, as a browser does: one connection per host, kept alive between requests. Outside a
// scope every exchange has a connection of its own. Ending the scope closes what it kept, so a
// worker holds one for the length of its run and no server is left holding an idle connection
// afterwards. Scopes nest; the innermost one is used.
class HttpConnectionScope {
public:
    HttpConnectionScope();
    ~HttpConnectionScope();
    HttpConnectionScope(const HttpConnectionScope&) = delete;
    HttpConnectionScope& operator=(const HttpConnectionScope&) = delete;

    struct Connections;
    // The calling thread's innermost scope's connections, or nullptr.
    static Connections* OfThisThread();

private:
    std::unique_ptr<Connections> m_connections;
    Connections* m_outer;
};

} // namespace tarn
