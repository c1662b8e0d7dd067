#include "support/private_namespaces.h"
#include "support/scoped_env.h"
#include "tarn/http/http_client.h"
#include "testkit/local_certificates.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using tarn::HttpOutcome;

// A site whose certificate the test's own authority signs, and that authority both as a bundle
// file and as a hashed folder, as OpenSSL reads them.
class HttpsTrustTest : public ::testing::Test {
protected:
    HttpsTrustTest()
        : m_certificates(MakeLocalCertificates(m_dir / "tls")),
          m_site({m_certificates.certificate, m_certificates.key}) {
        m_site.Server().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("trusted", "text/plain");
        });
        m_site.Start();
        fs::create_directories(Folder());
        fs::copy_file(m_certificates.authority, Folder() / "authority.pem");
        // The folder can also stand in for the system's, bundle file included.
        fs::copy_file(m_certificates.authority, Folder() / "ca-certificates.crt");
        const std::string rehash = "openssl rehash " + Folder().string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(rehash.c_str()), 0);
        fs::create_directories(m_dir / "empty");
    }

    fs::path Folder() const { return m_dir / "authorities"; }

    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> folder;
        HttpOutcome outcome;
    };

    void Check(const Case& c) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnv file("SSL_CERT_FILE", c.file);
        const test::ScopedEnv folder("SSL_CERT_DIR", c.folder);
        EXPECT_EQ(
            tarn::HttpGetTextPieces(m_site.Url("/page"), [](std::string_view) { return true; }),
            c.outcome);
    }

    test::TempDir m_dir;
    LocalCertificates m_certificates;
    test::LocalHttpServer m_site;
};

// The hashed folder was never read: the library's own folder stayed in its place.
TEST_F(HttpsTrustTest, BundleFileAndHashedFolderAreTrustedAsOpenSslReadsThem) {
    const std::string authority = m_certificates.authority.string();
    const std::string stranger = m_certificates.untrustedCertificate.string();
    const Case cases[] = {
        {"bundle file", authority, std::nullopt, HttpOutcome::Completed},
        {"hashed folder", std::nullopt, Folder().string(), HttpOutcome::Completed},
        {"folder beside a bundle of strangers", stranger, Folder().string(),
         HttpOutcome::Completed},
        {"bundle of strangers", stranger, std::nullopt, HttpOutcome::Failed},
        {"empty folder", std::nullopt, (m_dir / "empty").string(), HttpOutcome::Failed},
    };
    for (const Case& c : cases) {
        Check(c);
    }
}

// A named bundle added to the system's folder instead of replacing it: a site the user chose
// not to trust was still accepted through the system's authorities.
TEST_F(HttpsTrustTest, NamedAuthoritiesReplaceTheSystemsOwn) {
    const std::string stranger = m_certificates.untrustedCertificate.string();
    const Case cases[] = {
        {"the system's authorities", std::nullopt, std::nullopt, HttpOutcome::Completed},
        {"bundle of strangers", stranger, std::nullopt, HttpOutcome::Failed},
        {"empty folder", std::nullopt, (m_dir / "empty").string(), HttpOutcome::Failed},
    };
    const std::string skipped = test::RunInPrivateNamespaces(false, [&] {
        // The system trusts the site's authority, in this thread alone.
        test::BindMount(Folder(), "/etc/ssl/certs");
        for (const Case& c : cases) {
            Check(c);
        }
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << "Standing in for the system's authorities needs a private mount "
                        "namespace, as root: "
                     << skipped;
    }
}

} // namespace
