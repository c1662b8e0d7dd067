#include "support/private_namespaces.h"
#include "support/scoped_env.h"
#include "support/short_http_timeouts.h"
#include "tarn/http/http_client.h"
#include "tarn/http/http_connection_pool.h"
#include "tarn/http/http_connection_scope.h"
#include "testkit/temp_dir.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tarn::HttpOutcome;

// A name server on 127.0.0.1:53 that takes every query and never answers.
class SilentNameServer {
public:
    SilentNameServer() {
        for (int& fd : m_fds) {
            const int type = &fd == &m_fds[0] ? SOCK_DGRAM : SOCK_STREAM;
            fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(53);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
                throw std::runtime_error("no silent name server on 127.0.0.1:53");
            }
        }
    }
    ~SilentNameServer() {
        for (const int fd : m_fds) {
            ::close(fd);
        }
    }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

private:
    int m_fds[2] = {-1, -1};
};

// Exchanges made directly, where names are asked of a silent name server.
class SilentNameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/etc/resolv.conf")) {
            GTEST_SKIP() << "No /etc/resolv.conf to stand in for";
        }
    }

    // Runs the body there; why it could not, or empty.
    static std::string WithSilentNameServer(const std::function<void()>& body) {
        return test::RunInPrivateNamespaces(true, [&] {
            test::TempDir dir;
            test::WriteFile(dir / "resolv.conf",
                            "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n");
            test::BindMount(dir / "resolv.conf", "/etc/resolv.conf");
            const SilentNameServer nameServer;
            body();
        });
    }

    static constexpr std::string_view SKIPPED =
        "A silent name server needs private network and mount namespaces, as root: ";

private:
    const test::ScopedEnv m_httpProxy{"http_proxy", std::nullopt};
    const test::ScopedEnv m_allProxy{"all_proxy", std::nullopt};
    const test::ScopedEnv m_allProxyUpper{"ALL_PROXY", std::nullopt};
};

HttpOutcome ReadAll(const std::string& url) {
    return tarn::HttpGetTextPieces(url, [](std::string_view) { return true; });
}

// The name look-up runs on a thread of the library's own; ending an exchange waited for it, so
// with a name server that never answers, Abort took the resolver's whole time-out.
TEST_F(SilentNameServerTest, AbortIsNotHeldUpByASilentNameServer) {
    HttpOutcome outcome = HttpOutcome::Completed;
    std::chrono::steady_clock::duration waited{};
    const std::string skipped = WithSilentNameServer([&] {
        std::atomic<bool> abort{false};
        std::chrono::steady_clock::time_point pressed;
        std::jthread user([&] {
            // Long enough for the look-up to be under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pressed = std::chrono::steady_clock::now();
            abort = true;
        });

        outcome = tarn::HttpGetTextPieces("http://silent.qelvari.test/page",
                                          [](std::string_view) { return true; }, {&abort, nullptr});

        waited = std::chrono::steady_clock::now() - pressed;
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << SKIPPED << skipped;
    }
    EXPECT_EQ(outcome, HttpOutcome::Failed);
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    std::cout << "Abort with a silent name server: the exchange ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
              << " ms after it\n";
}

// A name that gets no answer in the connect wait costs the pool that wait once: the later
// exchanges to it fail at once.
TEST_F(SilentNameServerTest, SilentNameCostsThePoolOneWait) {
    const test::ShortHttpTimeouts timeouts;
    std::vector<HttpOutcome> outcomes;
    std::chrono::steady_clock::duration laterOnes{};
    const std::string skipped = WithSilentNameServer([&] {
        tarn::HttpConnectionPool pool;
        const tarn::HttpConnectionScope scope(pool);
        outcomes.push_back(ReadAll("http://silent.qelvari.test/page"));
        const auto start = std::chrono::steady_clock::now();
        outcomes.push_back(ReadAll("http://silent.qelvari.test/page"));
        outcomes.push_back(ReadAll("http://silent.qelvari.test/favicon.ico"));
        laterOnes = std::chrono::steady_clock::now() - start;
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << SKIPPED << skipped;
    }
    EXPECT_EQ(outcomes, std::vector<HttpOutcome>(3, HttpOutcome::Failed));
    EXPECT_LT(laterOnes, tarn::GetHttpTimeouts().connect);
}

} // namespace
