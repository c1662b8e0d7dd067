/*
 * Builds the BrowserTest fixture: a private home with HOME and XDG_CACHE_HOME pointed into it, and
 * a local server with the routes the browser tests aim at. The /silent handler waits in a gate
 * that holds from its first caller until a test or the destructor opens it. The free functions
 * scan the process list, to find this process's children and to wait for a process group to end;
 * DiskCacheHolds polls the profile's cache files for a text.
 */
#include "browser_fixture.h"

#include "tarn/browser/browser_profile.h"
#include "tarn/platform/unique_fd.h"
#include "testkit/loopback_socket.h"
#include "testkit/process_stats.h"

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

// The processes of which the predicate holds.
template <typename Predicate>
std::vector<pid_t> ProcessesWhere(Predicate predicate) {
    std::vector<pid_t> found;
    for (const ProcessStat& process : ListProcesses()) {
        if (predicate(process)) {
            found.push_back(process.pid);
        }
    }
    return found;
}

} // namespace

// The environment members are built from m_home, which works because m_home is declared before
// them and members are built in declaration order.
BrowserTest::BrowserTest()
    : m_homeVariable("HOME", m_home.Path().string()),
      m_cacheHomeVariable("XDG_CACHE_HOME", (m_home / ".cache").string()) {
    // A count of 0 lets nobody through, so every /silent request waits from the start.
    m_silence.HoldAfter(0);
    m_server.Server().Get(
        R"(/icon(\d+)\.ico)", [](const httplib::Request& request, httplib::Response& response) {
            // Marks the icon as fresh for a day, 86400 seconds.
            response.set_header("Cache-Control", "max-age=86400");
            // matches[1] holds the digits of the path: /icon12.ico gives 12 and the body
            // ICON-BYTES-12-END.
            response.set_content(IconBytes(std::stoi(request.matches[1])), "image/x-icon");
        });
    m_server.Server().Get(
        "/download.ico", [](const httplib::Request&, httplib::Response& response) {
            // attachment with a file name turns the response into a file to save rather than a
            // page.
            response.set_header("Content-Disposition", "attachment; filename=\"download.ico\"");
            response.set_content(DownloadBytes(), "application/octet-stream");
        });
    m_server.Server().Get("/silent", [this](const httplib::Request&, httplib::Response& response) {
        // Blocks this server thread until the gate opens; only then is the late body sent.
        m_silence.Pass();
        response.set_content("<html><body>late</body></html>", "text/html");
    });
    m_server.Server().Get("/busy", [](const httplib::Request&, httplib::Response& response) {
        // The script asks for /script-ran first, so a request for that path shows that the script
        // ran, then spins for 3000 ms.
        response.set_content("<html><head><script>fetch('/script-ran');"
                             "const end = Date.now() + 3000; while (Date.now() < end) {}"
                             "</script></head><body></body></html>",
                             "text/html");
    });
    m_server.Start();
}

BrowserTest::~BrowserTest() {
    // The server's threads must not stay blocked when it stops.
    m_silence.Open();
}

std::string BrowserTest::IconUrl(int number) const {
    return m_server.Url("/icon" + std::to_string(number) + ".ico");
}

std::string BrowserTest::IconBytes(int number) {
    // The -END marker keeps a search for icon 1 from matching icon 12: ICON-BYTES-1-END is not
    // inside ICON-BYTES-12-END.
    return "ICON-BYTES-" + std::to_string(number) + "-END";
}

bool BrowserTest::DiskCacheHolds(const std::string& text, std::chrono::milliseconds timeout,
                                 const std::string& profileFolder) const {
    // An empty profileFolder means the folder that BrowserProfileFolder returns.
    const std::filesystem::path cache =
        std::filesystem::path(profileFolder.empty() ? tarn::BrowserProfileFolder()
                                                    : profileFolder) /
        "Default/Cache/Cache_Data";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // do-while checks the cache once even when the timeout is zero or already past.
    do {
        std::error_code error;
        // A missing cache folder sets error and yields no entries, so the loop waits and looks
        // again.
        for (const auto& entry : std::filesystem::directory_iterator(cache, error)) {
            if (entry.is_regular_file(error) &&
                ReadFile(entry.path()).find(text) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::vector<pid_t> ChildProcesses() {
    const pid_t self = ::getpid();
    // Only direct children count; processes that those children start have another parent.
    return ProcessesWhere([self](const ProcessStat& status) { return status.parent == self; });
}

bool ProcessGroupEnds(pid_t group, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Killed helpers stay zombies until whoever adopted them reaps them.
        if (ProcessesWhere([group](const ProcessStat& status) {
                // A process counts while it is in the group and is not a zombie.
                return status.group == group && status.state != 'Z';
            }).empty()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string RefusedUrl() {
    // A port that was just free and has nobody listening on it.
    return "http://127.0.0.1:" + std::to_string(BindLoopback(NOT_LISTENING).port) + "/icon.ico";
}

} // namespace test
