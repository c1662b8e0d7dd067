/*
 * Checks how HttpGetTextPieces judges the addresses it reaches under each AddressReach.
 * IsPublicAddress is tested on text forms, at the edges of each range, and on socket addresses,
 * including IPv4-mapped IPv6. In a private network namespace, a public-looking site on a
 * documentation address and a private site on the loopback redirect to each other. Each reach's
 * outcome, its firstHopNonPublic flag and the private site's request count are then compared. Two
 * more tests check that a connection kept from an Anywhere fetch serves no PublicOnly fetch, and
 * that through a proxy only the addresses written in the URL are judged.
 */
#include "support/private_namespaces.h"
#include "support/scoped_env.h"
#include "tarn/http/http_client.h"
#include "tarn/http/http_connection_pool.h"
#include "tarn/http/http_connection_scope.h"
#include "tarn/http/public_address.h"
#include "testkit/local_http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <vector>

using tarn::AddressReach;
using tarn::HttpOutcome;

namespace {

// A documentation address, public here, that a test gives the loopback of its private network.
constexpr const char* PUBLIC_ADDRESS = "192.0.2.1";

// The outcome of one fetch together with the flag that the fetch writes through the pointer passed
// in its options.
struct Fetched {
    HttpOutcome outcome;
    bool firstHopNonPublic;
};

// Accepts every piece and passes the given reach. The flag starts false, so a fetch that never
// writes it reads as false, and the outcome starts Failed until the call returns.
Fetched Fetch(const std::string& url, AddressReach reach) {
    Fetched fetched{HttpOutcome::Failed, false};
    fetched.outcome =
        tarn::HttpGetTextPieces(url, [](std::string_view) { return true; },
                                {nullptr, nullptr, nullptr, reach, &fetched.firstHopNonPublic});
    return fetched;
}

// Registers a GET route that answers with the text page.
void ServePage(test::LocalHttpServer& server, const std::string& path) {
    server.Server().Get(path, [](const httplib::Request&, httplib::Response& res) {
        res.set_content("page", "text/html");
    });
}

// The target is captured by value because the handler runs long after this function has returned.
void Redirect(test::LocalHttpServer& server, const std::string& path, const std::string& to) {
    server.Server().Get(
        path, [to](const httplib::Request&, httplib::Response& res) { res.set_redirect(to); });
}

TEST(PublicAddress, TellsThePrivateNetworkFromTheInternet) {
    struct Case {
        std::string text;
        std::optional<bool> isPublic;
    };
    const Case cases[] = {
        {"0.0.0.0", false},
        {"0.255.255.255", false},
        {"1.0.0.0", true},
        {"9.255.255.255", true},
        {"10.0.0.0", false},
        {"10.255.255.255", false},
        {"11.0.0.0", true},
        {"100.63.255.255", true},
        {"100.64.0.0", false},
        {"100.127.255.255", false},
        {"100.128.0.0", true},
        {"126.255.255.255", true},
        {"127.0.0.1", false},
        {"127.255.255.255", false},
        {"128.0.0.0", true},
        {"169.253.255.255", true},
        {"169.254.169.254", false},
        {"169.255.0.0", true},
        {"172.15.255.255", true},
        {"172.16.0.0", false},
        {"172.31.255.255", false},
        {"172.32.0.0", true},
        {"192.167.255.255", true},
        {"192.168.0.0", false},
        {"192.168.255.255", false},
        {"192.169.0.0", true},
        {"8.8.8.8", true},
        // The documentation ranges stand for the public Internet in tests.
        {"192.0.2.1", true},
        {"198.51.100.1", true},
        {"203.0.113.1", true},
        {"2001:db8::1", true},
        {"2606:4700::1111", true},
        {"::", false},
        {"::1", false},
        {"::2", true},
        {"[::1]", false},
        {"fe80::1", false},
        {"fe80::1%lo", false},
        {"febf:ffff::1", false},
        {"fec0::1", true},
        {"fc00::1", false},
        {"fdff:ffff::1", false},
        {"fe00::1", true},
        {"fbff::1", true},
        // An IPv4-mapped address reaches the IPv4 one.
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.1.2.3", false},
        {"[::ffff:7f00:1]", false},
        {"::ffff:8.8.8.8", true},
        {"localhost", std::nullopt},
        {"example.com", std::nullopt},
        {"", std::nullopt},
        {"127.1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tarn::IsPublicAddress(c.text), c.isPublic);
    }
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:192.168.1.1", &mapped.sin6_addr), 1);
    EXPECT_FALSE(tarn::IsPublicAddress(reinterpret_cast<const sockaddr&>(mapped), sizeof mapped));
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ASSERT_EQ(::inet_pton(AF_INET, "192.0.2.1", &ipv4.sin_addr), 1);
    EXPECT_TRUE(tarn::IsPublicAddress(reinterpret_cast<const sockaddr&>(ipv4), sizeof ipv4));
}

// A "public" site on a documentation address and a private one on the loopback, in a network of
// the test's own: what each reach lets through, judged by the address connected to.
TEST(AddressReach, StrangersPagesDoNotReachThePrivateNetwork) {
    // The proxy variables are cleared so that each fetch connects straight to the servers, and the
    // address judged is the one the server listens on.
    const test::ScopedEnv httpProxy("http_proxy", std::nullopt);
    const test::ScopedEnv allProxy("all_proxy", std::nullopt);
    const test::ScopedEnv allProxyUpper("ALL_PROXY", std::nullopt);
    // A non-empty return names why the namespaces could not be set up, and it turns into the skip
    // below.
    const std::string skipped = test::RunInPrivateNamespaces(true, [] {
        // With the documentation address on the loopback, a local server listens there while
        // IsPublicAddress still calls it public.
        test::AddLoopbackAddress(PUBLIC_ADDRESS);
        test::LocalHttpServer publicSite(PUBLIC_ADDRESS);
        test::LocalHttpServer privateSite;
        ServePage(publicSite, "/page");
        ServePage(privateSite, "/page");
        Redirect(publicSite, "/to-private", privateSite.Url("/page"));
        // This redirect names the loopback as localhost, so the name is only resolved at the
        // second hop.
        Redirect(publicSite, "/to-private-name", privateSite.UrlOn("localhost", "/page"));
        Redirect(privateSite, "/to-public", publicSite.Url("/page"));
        publicSite.Start();
        privateSite.Start();
        struct Case {
            std::string name;
            std::string url;
            AddressReach reach;
            HttpOutcome outcome;
            bool firstHopNonPublic;
            std::size_t privateRequests; // what the private site sees of it
        };
        // Under DecidedByFirstHop, a loopback first hop lets every later hop through, even a
        // public one, while a public first hop bars any private hop after it. The flag is expected
        // true only where a non-public first hop was connected to and the fetch went on.
        const Case cases[] = {
            {"public only: a public address", publicSite.Url("/page"), AddressReach::PublicOnly,
             HttpOutcome::Completed, false, 0},
            {"public only: the loopback", privateSite.Url("/page"), AddressReach::PublicOnly,
             HttpOutcome::Failed, false, 0},
            {"public only: a name of the loopback", privateSite.UrlOn("localhost", "/page"),
             AddressReach::PublicOnly, HttpOutcome::Failed, false, 0},
            {"public only: the loopback mapped into IPv6",
             privateSite.UrlOn("[::ffff:127.0.0.1]", "/page"), AddressReach::PublicOnly,
             HttpOutcome::Failed, false, 0},
            {"public only: a redirect to the loopback", publicSite.Url("/to-private"),
             AddressReach::PublicOnly, HttpOutcome::Failed, false, 0},
            {"anywhere: the loopback mapped into IPv6",
             privateSite.UrlOn("[::ffff:127.0.0.1]", "/page"), AddressReach::Anywhere,
             HttpOutcome::Completed, true, 1},
            {"anywhere: a redirect to the loopback", publicSite.Url("/to-private"),
             AddressReach::Anywhere, HttpOutcome::Completed, false, 1},
            {"first hop decides: the loopback", privateSite.Url("/page"),
             AddressReach::DecidedByFirstHop, HttpOutcome::Completed, true, 1},
            {"first hop decides: from the loopback to a public address",
             privateSite.Url("/to-public"), AddressReach::DecidedByFirstHop, HttpOutcome::Completed,
             true, 1},
            {"first hop decides: from a public address to the loopback",
             publicSite.Url("/to-private"), AddressReach::DecidedByFirstHop, HttpOutcome::Failed,
             false, 0},
            {"first hop decides: from a public address to a name of the loopback",
             publicSite.Url("/to-private-name"), AddressReach::DecidedByFirstHop,
             HttpOutcome::Failed, false, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Counting the private site's requests before and after each fetch shows whether a
            // refused fetch ever reached it: 0 means it was stopped before a request was sent.
            const std::size_t privateBefore = privateSite.Requests().size();
            const Fetched fetched = Fetch(c.url, c.reach);
            EXPECT_EQ(fetched.outcome, c.outcome);
            EXPECT_EQ(fetched.firstHopNonPublic, c.firstHopNonPublic);
            EXPECT_EQ(privateSite.Requests().size() - privateBefore, c.privateRequests);
        }
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << "A public address beside the loopback needs a private network namespace, "
                        "as root: "
                     << skipped;
    }
}

// The connection was checked when it was opened, for an exchange that could go anywhere; a kept
// connection must be checked again for the next one.
TEST(AddressReach, KeptConnectionToThePrivateNetworkServesNoStranger) {
    test::LocalHttpServer privateSite;
    ServePage(privateSite, "/page");
    privateSite.Start();
    tarn::HttpConnectionPool pool;
    const tarn::HttpConnectionScope scope(pool);

    EXPECT_EQ(Fetch(privateSite.Url("/page"), AddressReach::Anywhere).outcome,
              HttpOutcome::Completed);
    EXPECT_EQ(Fetch(privateSite.Url("/page"), AddressReach::PublicOnly).outcome,
              HttpOutcome::Failed);

    // One request in all: the PublicOnly fetch failed without sending anything over the connection
    // left from the Anywhere fetch.
    EXPECT_EQ(privateSite.CountRequests("/page"), 1u);
}

// The connection goes to the proxy, whose address says nothing of where the request leads; an
// address written in the URL still does, a name is the proxy's to resolve.
TEST(AddressReach, ThroughAProxyTheAddressesWrittenInTheUrlAreJudged) {
    // A single local server plays the proxy, and requests reach it with absolute URLs as their
    // targets.
    test::LocalHttpServer proxy;
    // Routes match the absolute URL a proxy is sent, first registered first.
    Redirect(proxy, "http://192.0.2.7/to-private", "http://10.1.2.3/page");
    proxy.Server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("through the proxy", "text/plain");
    });
    proxy.Start();
    // Every fetch now connects to the proxy on the loopback, yet a public-only fetch of a public
    // URL still completes, so the proxy's own address is not what is judged.
    const test::ScopedEnv httpProxy("http_proxy", proxy.Url(""));
    const test::ScopedEnv noProxy("no_proxy", std::nullopt);
    const test::ScopedEnv noProxyUpper("NO_PROXY", std::nullopt);
    struct Case {
        std::string url;
        AddressReach reach;
        HttpOutcome outcome;
        bool firstHopNonPublic;
        std::vector<std::string> proxied; // what the proxy is asked for
    };
    const Case cases[] = {
        {"http://192.0.2.7/page",
         AddressReach::PublicOnly,
         HttpOutcome::Completed,
         false,
         {"http://192.0.2.7/page"}},
        {"http://public.qelvari.test/page",
         AddressReach::PublicOnly,
         HttpOutcome::Completed,
         false,
         {"http://public.qelvari.test/page"}},
        {"http://127.0.0.1:1/page", AddressReach::PublicOnly, HttpOutcome::Failed, false, {}},
        {"http://[::1]/page", AddressReach::PublicOnly, HttpOutcome::Failed, false, {}},
        {"http://10.1.2.3/page", AddressReach::PublicOnly, HttpOutcome::Failed, false, {}},
        {"http://10.1.2.3/page",
         AddressReach::DecidedByFirstHop,
         HttpOutcome::Completed,
         true,
         {"http://10.1.2.3/page"}},
        {"http://192.0.2.7/to-private",
         AddressReach::DecidedByFirstHop,
         HttpOutcome::Failed,
         false,
         {"http://192.0.2.7/to-private"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.reach == AddressReach::PublicOnly ? " public only" : ""));
        const std::size_t before = proxy.Requests().size();
        const Fetched fetched = Fetch(c.url, c.reach);
        EXPECT_EQ(fetched.outcome, c.outcome);
        EXPECT_EQ(fetched.firstHopNonPublic, c.firstHopNonPublic);
        std::vector<std::string> proxied;
        for (const auto& request : proxy.Requests()) {
            proxied.push_back(request.target);
        }
        // Dropping the first before entries leaves only what this case asked of the proxy.
        proxied.erase(proxied.begin(), proxied.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(proxied, c.proxied);
    }
}

} // namespace
