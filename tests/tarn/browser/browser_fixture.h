#pragma once

#include "support/gate.h"
#include "support/scoped_env.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test {

// A home and a browser profile of the test's own (ctest runs tests side by side) and a local
// server with icons at /iconN.ico, an icon at /download.ico served as a file to save, a page
// at /silent that accepts and does not answer until the gate opens, and a page at /busy whose
// script asks for /script-ran and then keeps the document busy for a few seconds.
class BrowserTest : public ::testing::Test {
protected:
    BrowserTest();
    ~BrowserTest() override;

    std::string IconUrl(int number) const;
    static std::string IconBytes(int number);
    std::string DownloadUrl() const { return m_server.Url("/download.ico"); }
    static std::string DownloadBytes() { return "DOWNLOAD-ICON-BYTES"; }
    std::string SilentUrl() const { return m_server.Url("/silent"); }
    void AnswerSilentRequests() { m_silence.Open(); }
    std::string BusyUrl() const { return m_server.Url("/busy"); }

    // Whether some file of the profile's disk cache holds the text, looked for up to a timeout;
    // the first profile unless another is named.
    bool DiskCacheHolds(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(3),
                        const std::string& profileFolder = {}) const;

    LocalHttpServer& Server() { return m_server; }
    const TempDir& Home() const { return m_home; }

private:
    TempDir m_home;
    ScopedEnv m_homeVariable;
    ScopedEnv m_cacheHomeVariable;
    // Outlives the server, whose threads may still be leaving it.
    Gate m_silence;
    LocalHttpServer m_server;
};

// The processes this test started itself: the browser, as it is spawned directly.
std::vector<pid_t> ChildProcesses();

// Whether every process of the group has ended, looked for until a timeout.
bool ProcessGroupEnds(pid_t group, std::chrono::milliseconds timeout);

// An address on 127.0.0.1 that refuses connections.
std::string RefusedUrl();

} // namespace test
