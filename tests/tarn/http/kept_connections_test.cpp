#include "support/scoped_env.h"
#include "tarn/http/http_client.h"
#include "tarn/http/http_connection_scope.h"
#include "testkit/local_certificates.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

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

TEST_F(KeptConnectionsTest, SecondRequestToTheSameHostOpensNoNewConnectionInAScope) {
    Start();
    for (test::LocalHttpServer* server : {&m_plain, &m_secure}) {
        SCOPED_TRACE(server->Url("/"));
        {
            const tarn::HttpConnectionScope scope;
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
        const tarn::HttpConnectionScope scope;

        EXPECT_EQ(DeclineFirstPiece(server.Url(c.path)), HttpOutcome::Stopped);
        EXPECT_EQ(ReadAll(server.Url("/page")), HttpOutcome::Completed);

        EXPECT_EQ(server.CountConnections(), c.connections);
    }
}

} // namespace
