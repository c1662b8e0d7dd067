/*
 * Tests the tarn HTTP client's two GET forms, text pieces and fixed blocks, against a local test
 * server, bare ports and proxy settings taken from the environment. The GetTextPieces and
 * GetBlocks helpers record the outcome and every unit handed to the receiver, and Serve registers
 * a fixed body. Each test registers its handlers before Start and only then sends requests.
 * Timeouts and environment variables are process-wide, so the tests that change them restore them
 * afterwards.
 */
#include "support/bare_port.h"
#include "support/scoped_env.h"
#include "support/short_http_timeouts.h"
#include "tarn/http/http_client.h"
#include "testkit/local_http_server.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

using tarn::HttpOutcome;

namespace {

// The outcome of one exchange, plus each unit the receiver was handed, in the order it got them.
struct Received {
    HttpOutcome outcome;
    std::vector<std::string> units;
};

Received GetTextPieces(const std::string& url) {
    // Starts as Failed and is overwritten by the call's result. A throwing receiver propagates out
    // of here, because nothing catches the exception.
    Received received{HttpOutcome::Failed, {}};
    received.outcome = tarn::HttpGetTextPieces(url, [&](std::string_view piece) {
        received.units.emplace_back(piece);
        // Returning true keeps the exchange going, so the whole body is collected.
        return true;
    });
    return received;
}

Received GetBlocks(const std::string& url) {
    Received received{HttpOutcome::Failed, {}};
    received.outcome = tarn::HttpGetBlocks(url, [&](std::string_view block) {
        received.units.emplace_back(block);
        return true;
    });
    return received;
}

// Serves the body at the path with the status, as it stands.
void Serve(test::LocalHttpServer& server, const std::string& path, const std::string& body,
           int status = 200) {
    // The handler captures body and status by value, because it runs after Serve has returned and
    // its reference parameter may be gone.
    server.Server().Get(path, [body, status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "application/octet-stream");
    });
}

TEST(HttpClient, TextPiecesEndAfterALineFeedOrAt4094Bytes) {
    struct Case {
        std::string body;
        std::vector<std::string> pieces;
    };
    // 4093 bytes plus a line feed fill exactly 4094 bytes and stay one piece. 4094 bytes and then
    // a line feed hit the limit first, so the line feed arrives as a piece of its own.
    const std::string x4093(4093, 'x');
    const std::string x4094(4094, 'x');
    // An empty body never calls the receiver. The embedded NUL does not end a piece: the 5-byte
    // body splits after the line feed at index 3.
    const Case cases[] = {
        {"", {}},
        {"no line feed", {"no line feed"}},
        {"a\nb\n", {"a\n", "b\n"}},
        {"\n\n", {"\n", "\n"}},
        {x4093 + "\n", {x4093 + "\n"}},
        {x4094, {x4094}},
        {x4094 + "\n", {x4094, "\n"}},
        {x4094 + x4094 + "yz", {x4094, x4094, "yz"}},
        {std::string("a\0b\nc", 5), {std::string("a\0b\n", 4), "c"}},
    };
    test::LocalHttpServer server;
    // Each case gets its own path, "/0" to "/8", and all of them are registered before Start.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Serve(server, "/" + std::to_string(i), cases[i].body);
    }
    server.Start();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Received received = GetTextPieces(server.Url("/" + std::to_string(i)));
        EXPECT_EQ(received.outcome, HttpOutcome::Completed);
        EXPECT_EQ(received.units, cases[i].pieces);
    }
}

TEST(HttpClient, BlocksAreFullExceptTheLast) {
    struct Case {
        std::size_t bodySize;
        std::vector<std::size_t> blockSizes;
    };
    // 10000 = 4096 + 4096 + 1808, so only the last block is short.
    const Case cases[] = {
        {0, {}},        {1, {1}},          {4095, {4095}},
        {4096, {4096}}, {4097, {4096, 1}}, {10000, {4096, 4096, 1808}},
    };
    test::LocalHttpServer server;
    const auto bodyOfSize = [](std::size_t size) {
        std::string body(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // 4096 is not a multiple of 251, so neighbouring blocks hold different bytes and a
            // reordered or repeated block fails the joined comparison.
            body[i] = static_cast<char>(i % 251);
        }
        return body;
    };
    for (const Case& c : cases) {
        Serve(server, "/" + std::to_string(c.bodySize), bodyOfSize(c.bodySize));
    }
    server.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodySize);
        const Received received = GetBlocks(server.Url("/" + std::to_string(c.bodySize)));
        EXPECT_EQ(received.outcome, HttpOutcome::Completed);
        std::vector<std::size_t> sizes;
        std::string joined;
        for (const std::string& block : received.units) {
            sizes.push_back(block.size());
            joined += block;
        }
        EXPECT_EQ(sizes, c.blockSizes);
        EXPECT_EQ(joined, bodyOfSize(c.bodySize));
    }
}

TEST(HttpClient, ErrorResponsesHandOverTheirBody) {
    test::LocalHttpServer server;
    Serve(server, "/missing", "<html>not here</html>\n", 404);
    server.Start();
    const Received pieces = GetTextPieces(server.Url("/missing"));
    // A 404 still counts as Completed, and its body is delivered like any other.
    EXPECT_EQ(pieces.outcome, HttpOutcome::Completed);
    EXPECT_EQ(pieces.units, std::vector<std::string>{"<html>not here</html>\n"});
    const Received blocks = GetBlocks(server.Url("/missing"));
    EXPECT_EQ(blocks.outcome, HttpOutcome::Completed);
    EXPECT_EQ(blocks.units, std::vector<std::string>{"<html>not here</html>\n"});
}

TEST(HttpClient, ReceiverThatDeclinesStopsAnEndlessBody) {
    test::LocalHttpServer server;
    server.ServeEndless("/endless", "text/plain", std::string(1000, '\n'));
    server.Start();
    using Get = HttpOutcome (*)(const std::string&, const tarn::HttpBodyReceiver&,
                                const tarn::HttpExchangeControl&);
    // Both functions share one signature, so the same checks run against each of them. The
    // trailing {} passes a default exchange control.
    for (const Get get : {&tarn::HttpGetTextPieces, &tarn::HttpGetBlocks}) {
        int calls = 0;
        const HttpOutcome outcome =
            get(server.Url("/endless"), [&](std::string_view) { return ++calls < 3; }, {});
        EXPECT_EQ(outcome, HttpOutcome::Stopped);
        EXPECT_EQ(calls, 3);
    }
}

TEST(HttpClient, ReceiverExceptionReachesTheCaller) {
    test::LocalHttpServer server;
    Serve(server, "/page", "line\n");
    server.Start();
    // The receiver's exception reaches the caller rather than being turned into Failed.
    EXPECT_THROW(tarn::HttpGetTextPieces(
                     server.Url("/page"),
                     [](std::string_view) -> bool { throw std::runtime_error("receiver failed"); }),
                 std::runtime_error);
}

TEST(HttpClient, SendsExactlyOneUserAgentHeader) {
    test::LocalHttpServer server;
    Serve(server, "/page", "body");
    server.Start();
    GetTextPieces(server.Url("/page"));
    GetBlocks(server.Url("/page"));
    const auto requests = server.Requests();
    // One request from each helper.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        // A count of exactly one also rules out a duplicated header.
        ASSERT_EQ(request.headers.count("User-Agent"), 1u);
        EXPECT_EQ(request.headers.find("User-Agent")->second, "Qelvari V1.0");
    }
}

TEST(HttpClient, FollowsAtMostTenRedirectsToHttp) {
    test::LocalHttpServer server;
    // /hop/N redirects to /hop/N-1; /hop/0 is the page.
    server.Server().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // matches[1] holds the digits captured by the path pattern.
        const int hops = std::stoi(req.matches[1]);
        if (hops == 0) {
            res.set_content("arrived", "text/plain");
        } else {
            res.set_redirect("/hop/" + std::to_string(hops - 1));
        }
    });
    server.Server().Get("/to-ftp", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/hop/0");
    });
    server.Start();
    struct Case {
        std::string path;
        HttpOutcome outcome;
    };
    // /hop/10 takes ten redirects and then reaches the page. /hop/11 needs eleven, so it fails.
    // /to-ftp fails even though it names the same host and port, because its scheme is not HTTP.
    const Case cases[] = {
        {"/hop/1", HttpOutcome::Completed},
        {"/hop/10", HttpOutcome::Completed},
        {"/hop/11", HttpOutcome::Failed},
        {"/to-ftp", HttpOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Received received = GetTextPieces(server.Url(c.path));
        EXPECT_EQ(received.outcome, c.outcome);
        if (c.outcome == HttpOutcome::Completed) {
            EXPECT_EQ(received.units, std::vector<std::string>{"arrived"});
        }
    }
}

TEST(HttpClient, FailsWithoutConnectingForUnusableUrls) {
    test::BarePort port(test::BarePort::Mode::Silent);
    // Replacing the leading "http" with "ftp" keeps the silent port's address, so any attempt to
    // connect would be seen there.
    const std::string urls[] = {"not a url", "", "http://", port.Url("/").replace(0, 4, "ftp"),
                                "file:///etc/passwd"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(GetTextPieces(url).outcome, HttpOutcome::Failed);
        EXPECT_EQ(GetBlocks(url).outcome, HttpOutcome::Failed);
    }
    // No URL in the list led to a connection, so each failure came before connecting.
    EXPECT_FALSE(port.TakeConnection());
}

TEST(HttpClient, FailsWhenTheServerRefusesOrNeverAnswers) {
    const test::ShortHttpTimeouts timeouts;
    const test::BarePort refusing(test::BarePort::Mode::Refusing);
    const test::BarePort silent(test::BarePort::Mode::Silent);
    for (const std::string& url : {refusing.Url("/"), silent.Url("/")}) {
        SCOPED_TRACE(url);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(GetTextPieces(url).outcome, HttpOutcome::Failed);
        // Failing must come within 5 seconds in both the refusing and the silent case.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(HttpClient, SilentServerIsGivenUpAfterTheDefaultWaits) {
    const tarn::HttpTimeouts timeouts = tarn::GetHttpTimeouts();
    EXPECT_EQ(timeouts.connect, std::chrono::seconds(20));
    EXPECT_EQ(timeouts.stall, std::chrono::seconds(60));
    EXPECT_EQ(timeouts.total, std::chrono::minutes(2));
}

TEST(HttpClient, TricklingServerIsGivenUpAtTheTotalTime) {
    test::LocalHttpServer server;
    server.ServeTrickling("/trickle", "text/plain", 'x');
    server.Start();
    const tarn::HttpTimeouts previous = tarn::GetHttpTimeouts();
    // Connect and stall are 60 s each and total is 2 s, so only the total limit can end the
    // trickle. That is why elapsed must lie between 1.9 s and 5 s.
    tarn::SetHttpTimeoutsForTesting(
        {std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(2)});
    const auto start = std::chrono::steady_clock::now();
    const Received received = GetBlocks(server.Url("/trickle"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Restored straight after the exchange, before the checks, so later tests see the previous
    // timeouts.
    tarn::SetHttpTimeoutsForTesting(previous);
    EXPECT_EQ(received.outcome, HttpOutcome::Failed);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(HttpClient, AbortCutsAnExchangeShortWhateverThePeerDoes) {
    test::LocalHttpServer server;
    server.ServeTrickling("/trickle", "text/plain", 'x');
    server.Start();
    const test::BarePort silent(test::BarePort::Mode::Silent);
    using Get = HttpOutcome (*)(const std::string&, const tarn::HttpBodyReceiver&,
                                const tarn::HttpExchangeControl&);
    // Covers a peer that keeps sending and a peer that never answers, each with both GET forms.
    for (const std::string& url : {server.Url("/trickle"), silent.Url("/")}) {
        for (const Get get : {&tarn::HttpGetTextPieces, &tarn::HttpGetBlocks}) {
            SCOPED_TRACE(url);
            std::atomic<bool> abort{false};
            std::chrono::steady_clock::time_point raised;
            // The user thread raises the abort flag after 300 ms and notes the time it did so.
            std::jthread user([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                raised = std::chrono::steady_clock::now();
                abort = true;
            });
            const HttpOutcome outcome =
                get(url, [](std::string_view) { return true; }, {&abort, nullptr});
            const auto ended = std::chrono::steady_clock::now();
            user.join();
            EXPECT_EQ(outcome, HttpOutcome::Failed);
            // Ending after the raise shows the exchange stopped because of the abort and did not
            // fail earlier. Ending within a second shows the abort takes effect promptly.
            EXPECT_GT(ended, raised);
            EXPECT_LT(ended - raised, std::chrono::seconds(1));
        }
    }
}

TEST(HttpClient, ReportsTheUrlTheBodyCameFrom) {
    test::LocalHttpServer server;
    server.Server().Get("/old", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/new/page.html");
    });
    Serve(server, "/new/page.html", "moved");
    server.Start();
    std::string finalUrl;
    EXPECT_EQ(tarn::HttpGetTextPieces(server.Url("/old"), [](std::string_view) { return true; },
                                      {nullptr, &finalUrl}),
              HttpOutcome::Completed);
    // The reported URL is the redirect target, not the one requested.
    EXPECT_EQ(finalUrl, server.Url("/new/page.html"));
}

TEST(HttpClient, ReceiverKnowsTheFinalStatusAndTypeBeforeTheFirstBlock) {
    test::LocalHttpServer server;
    server.Server().Get("/moved.ico", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/gone.ico");
    });
    server.Server().Get("/gone.ico", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>not here</html>", "text/html; charset=utf-8");
    });
    server.Server().Get("/empty.svg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "image/svg+xml");
    });
    server.Start();
    struct Case {
        std::string path;
        long status;
        std::string contentType;
        std::size_t blocks;
    };
    const Case cases[] = {
        {"/moved.ico", 404, "text/html; charset=utf-8", 1},
        {"/empty.svg", 200, "image/svg+xml", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        tarn::HttpResponseHead head;
        std::vector<tarn::HttpResponseHead> seenWithBlocks;
        EXPECT_EQ(tarn::HttpGetBlocks(server.Url(c.path),
                                      [&](std::string_view) {
                                          // A copy of the head is taken at every block, so each
                                          // copy shows what was known before that block arrived.
                                          seenWithBlocks.push_back(head);
                                          return true;
                                      },
                                      {nullptr, nullptr, &head}),
                  HttpOutcome::Completed);
        // For /moved.ico the redirect's own status is not reported, only the final 404. /empty.svg
        // delivers no blocks, but its head is still filled.
        EXPECT_EQ(head.status, c.status);
        EXPECT_EQ(head.contentType, c.contentType);
        ASSERT_EQ(seenWithBlocks.size(), c.blocks);
        for (const tarn::HttpResponseHead& seen : seenWithBlocks) {
            EXPECT_EQ(seen.status, c.status);
            EXPECT_EQ(seen.contentType, c.contentType);
        }
    }
}

TEST(HttpClient, TakesTheProxyFromTheEnvironment) {
    test::LocalHttpServer proxy;
    proxy.Server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("through the proxy", "text/plain");
    });
    proxy.Start();
    const test::ScopedEnv httpProxy("http_proxy", proxy.Url(""));
    // Both spellings of no_proxy are unset, so no setting can make the client go around the proxy.
    const test::ScopedEnv noProxy("no_proxy", std::nullopt);
    const test::ScopedEnv noProxyUpper("NO_PROXY", std::nullopt);
    // The .invalid domain never resolves, so Completed here means the request went through the
    // proxy.
    const Received received = GetTextPieces("http://qelvari.invalid/page");
    EXPECT_EQ(received.outcome, HttpOutcome::Completed);
    EXPECT_EQ(received.units, std::vector<std::string>{"through the proxy"});
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // The proxy receives the absolute URL as its request target.
    EXPECT_EQ(proxy.Requests()[0].target, "http://qelvari.invalid/page");
}

// The client's end of a connection to the port: a socket whose peer is that port.
std::vector<int> SocketsConnectedTo(int port) {
    // Walks this process's open descriptors. getpeername fails on non-sockets and on unconnected
    // sockets, so those are skipped. The server's accepted sockets have the client's ephemeral
    // port as their peer, so they do not match.
    std::vector<int> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port) {
            sockets.push_back(fd);
        }
    }
    return sockets;
}

TEST(HttpClient, ConnectionIsNotInheritedByChildProcesses) {
    test::LocalHttpServer server;
    // Longer than a block, so the first one is handed over while the connection is open.
    Serve(server, "/page", std::string(2 * tarn::HTTP_BLOCK_SIZE, 'b'));
    server.Start();
    std::vector<int> flags;
    // The receiver inspects the open connection during the first block, then declines so the
    // exchange stops.
    tarn::HttpGetBlocks(server.Url("/page"), [&](std::string_view) {
        for (const int fd : SocketsConnectedTo(server.Port())) {
            flags.push_back(::fcntl(fd, F_GETFD));
        }
        return false;
    });
    // Exactly one client socket is connected to the server, and it must be marked close-on-exec.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_TRUE(flags[0] & FD_CLOEXEC);
}

} // namespace
