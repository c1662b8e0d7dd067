#include "support/bare_port.h"
#include "support/scoped_env.h"
#include "support/short_http_timeouts.h"
#include "tarn/http/http_client.h"
#include "tarn/http/http_connection_pool.h"
#include "tarn/http/http_connection_scope.h"
#include "testkit/http2_server.h"
#include "testkit/local_certificates.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using tarn::HttpOutcome;

namespace {

// Plain and TLS servers side by side, the latter trusted through the environment.
class KeptConnectionsTest : public ::testing::Test {
protected:
    KeptConnectionsTest()
        : m_certificates(MakeLocalCertificates(m_dir.Path() / "tls")),
          m_trust("SSL_CERT_FILE", m_certificates.authority.string()),
          m_secure(
              test::LocalHttpServer::TlsIdentity{m_certificates.certificate, m_certificates.key}) {}

    // Every server answers the page with a body of the given size, lengths known.
    void Start(std::size_t bodySize = 100) {
        for (test::LocalHttpServer* server : {&m_plain, &m_secure}) {
            server->Server().Get(
                "/page", [bodySize](const httplib::Request&, httplib::Response& response) {
                    response.set_content(std::string(bodySize, '\n'), "text/plain");
                });
            server->ServeEndless("/endless", "text/plain", std::string(1000, '\n'));
            server->Start();
        }
    }

    test::TempDir m_dir;
    LocalCertificates m_certificates;
    test::ScopedEnv m_trust;
    test::LocalHttpServer m_plain;
    test::LocalHttpServer m_secure;
};

HttpOutcome ReadAll(const std::string& url) {
    return tarn::HttpGetTextPieces(url, [](std::string_view) { return true; });
}

HttpOutcome DeclineFirstPiece(const std::string& url) {
    return tarn::HttpGetTextPieces(url, [](std::string_view) { return false; });
}

// Runs the exchanges on threads of their own at once, as a run's workers do, each in a scope of
// the pool; how many completed.
int ReadAllOnThreads(tarn::HttpConnectionPool& pool, const std::vector<std::string>& urls) {
    std::atomic<int> completed{0};
    {
        std::vector<std::jthread> workers;
        for (const std::string& url : urls) {
            workers.emplace_back([&pool, &completed, url] {
                const tarn::HttpConnectionScope scope(pool);
                completed += ReadAll(url) == HttpOutcome::Completed ? 1 : 0;
            });
        }
    }
    return completed;
}

TEST_F(KeptConnectionsTest, SecondRequestToTheSameHostOpensNoNewConnectionInAScope) {
    Start();
    for (test::LocalHttpServer* server : {&m_plain, &m_secure}) {
        SCOPED_TRACE(server->Url("/"));
        {
            tarn::HttpConnectionPool pool;
            const tarn::HttpConnectionScope scope(pool);
            EXPECT_EQ(ReadAll(server->Url("/page")), HttpOutcome::Completed);
            EXPECT_EQ(ReadAll(server->Url("/page")), HttpOutcome::Completed);
            EXPECT_EQ(server->CountConnections(), 1u);
        }
        // Outside a scope nothing is kept, so a server is never left holding an idle connection.
        EXPECT_EQ(ReadAll(server->Url("/page")), HttpOutcome::Completed);
        EXPECT_EQ(ReadAll(server->Url("/page")), HttpOutcome::Completed);
        EXPECT_EQ(server->CountConnections(), 3u);
    }
}

TEST_F(KeptConnectionsTest, ConnectionOpenedByOneThreadServesAnother) {
    Start();
    for (test::LocalHttpServer* server : {&m_plain, &m_secure}) {
        SCOPED_TRACE(server->Url("/"));
        tarn::HttpConnectionPool pool;

        EXPECT_EQ(ReadAllOnThreads(pool, {server->Url("/page")}), 1);
        EXPECT_EQ(ReadAllOnThreads(pool, {server->Url("/page")}), 1);

        EXPECT_EQ(server->CountConnections(), 1u);
    }
}

// Sixteen workers that meet one small site at once do not open sixteen connections to it.
TEST_F(KeptConnectionsTest, ManyThreadsAtOnceOpenFewConnectionsToAHost) {
    m_plain.Server().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        // Long enough that the requests overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        response.set_content("slow", "text/plain");
    });
    Start();
    tarn::HttpConnectionPool pool;

    EXPECT_EQ(ReadAllOnThreads(pool, std::vector<std::string>(16, m_plain.Url("/slow"))), 16);

    EXPECT_LE(m_plain.CountConnections(), tarn::HttpConnectionPool::CONNECTIONS_PER_HOST);
}

TEST_F(KeptConnectionsTest, Http2HostCarriesEveryThreadsRequestsOverOneConnection) {
    test::Http2Server server(m_certificates.certificate, m_certificates.key);
    test::WriteFile(server.Folder() / "page.txt", "over HTTP/2\n");
    tarn::HttpConnectionPool pool;

    EXPECT_EQ(ReadAllOnThreads(pool, std::vector<std::string>(8, server.Url("/page.txt"))), 8);
    EXPECT_EQ(ReadAllOnThreads(pool, std::vector<std::string>(8, server.Url("/page.txt"))), 8);

    EXPECT_EQ(server.CountConnections(), 1u);
}

// A host that drops connection attempts costs the first exchange its wait, and the later ones
// none: they fail at once, as the first did, until the pool ends.
TEST(UnansweringHost, DroppedConnectionAttemptsCostThePoolOneWait) {
    const test::ShortHttpTimeouts timeouts;
    const test::BarePort dropping(test::BarePort::Mode::Dropping);
    tarn::HttpConnectionPool pool;
    const tarn::HttpConnectionScope scope(pool);
    EXPECT_EQ(ReadAll(dropping.Url("/page")), HttpOutcome::Failed);

    const auto start = std::chrono::steady_clock::now();
    for (const std::string path : {"/page", "/favicon.ico", "/other"}) {
        EXPECT_EQ(ReadAll(dropping.Url(path)), HttpOutcome::Failed);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, tarn::GetHttpTimeouts().connect);
}

TEST_F(KeptConnectionsTest, NewTlsConnectionResumesTheSessionOfAnEarlierOne) {
    Start();
    EXPECT_EQ(ReadAll(m_secure.Url("/page")), HttpOutcome::Completed);
    EXPECT_EQ(ReadAll(m_secure.Url("/page")), HttpOutcome::Completed);
    const test::LocalHttpServer::TlsHandshakes handshakes = m_secure.CountTlsHandshakes();
    EXPECT_EQ(handshakes.all, 2);
    EXPECT_EQ(handshakes.resumed, 1);
}

TEST_F(KeptConnectionsTest, DeclinedBodyCostsTheConnectionOnlyWhenItsRestIsLarge) {
    struct Case {
        std::string path;
        std::size_t bodySize;
        std::size_t connections; // after the declined exchange and one more
    };
    const Case cases[] = {
        {"/page", 60 * 1024, 1},  // the rest is read and dropped
        {"/page", 200 * 1024, 2}, // too much to read for nothing
        {"/endless", 0, 2},       // no end to wait for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.bodySize));
        test::LocalHttpServer server;
        server.Server().Get("/page", [&c](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(c.bodySize, '\n'), "text/plain");
        });
        server.ServeEndless("/endless", "text/plain", std::string(1000, '\n'));
        server.Start();
        tarn::HttpConnectionPool pool;
        const tarn::HttpConnectionScope scope(pool);

        EXPECT_EQ(DeclineFirstPiece(server.Url(c.path)), HttpOutcome::Stopped);
        EXPECT_EQ(ReadAll(server.Url("/page")), HttpOutcome::Completed);

        EXPECT_EQ(server.CountConnections(), c.connections);
    }
}

} // namespace
