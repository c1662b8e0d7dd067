// Figures of the network part, against a server on 127.0.0.1 inside the process:
//   qelvari-net-benchmark analysis        times the analysis of a page with a 1 MiB head
//   qelvari-net-benchmark download BYTES  stores an icon of that size and reports the peak
//                                         resident memory before and after
//   qelvari-net-benchmark links COUNT     a page declaring that many icons, all missing or all
//                                         on a closed port: the analysis's CPU time, and the
//                                         requests and wall time of trying its icons in turn
#include "net/download_favicon.h"
#include "net/find_favicon_url.h"
#include "net/icon_link.h"
#include "net/page_head.h"
#include "tarn/text/code_page.h"
#include "testkit/local_http_server.h"
#include "testkit/loopback_socket.h"
#include "testkit/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// An odd count makes the median a single element: index 10 of the 21 sorted times.
constexpr int RUNS = 21;

// Each meta line adds 94 characters. The loop stops before the page would reach 1 MiB, and the
// icon link and closing tags are appended after that.
std::string HeadOfOneMebibyte() {
    std::string page = "<html><head>\n";
    const std::string meta = "<meta name=\"keywords\" content=\"" + std::string(60, 'k') + "\">\n";
    while (page.size() + meta.size() < 1024 * 1024) {
        page += meta;
    }
    return page + "<link rel=\"shortcut icon\" href=\"/favicon.ico\">\n</head><body>\n</body>\n";
}

// Median wall time of the call in milliseconds.
double MedianMilliseconds(const std::function<void()>& call) {
    // Taking the median of 21 runs keeps a single slow run, such as the first, from moving the
    // figure.
    std::vector<double> times;
    for (int run = 0; run < RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        call();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

int BenchAnalysis() {
    const std::string page = HeadOfOneMebibyte();
    test::LocalHttpServer server;
    server.Server().Get("/page.html", [&page](const httplib::Request&, httplib::Response& res) {
        res.set_content(page, "text/html");
    });
    server.Start();
    const std::string url = server.Url("/page.html");
    std::string iconUrl;
    // Checks once that the link is found, so the timings below measure a page whose icon is
    // reachable.
    if (FindFaviconUrl(url, iconUrl) != ICON_URL_FOUND) {
        std::fprintf(stderr, "the link was not found\n");
        return 1;
    }
    const std::string head = *ReadPageHead(url);
    std::printf("page head: %zu bytes, median of %d runs\n", head.size(), RUNS);
    std::printf("  reading the head over HTTP: %.2f ms\n",
                MedianMilliseconds([&] { ReadPageHead(url); }));
    std::printf("  finding the link in it:     %.2f ms\n",
                MedianMilliseconds([&] { FindIconLinks(head); }));
    std::printf("  FindFaviconUrl in all:      %.2f ms\n",
                MedianMilliseconds([&] { FindFaviconUrl(url, iconUrl); }));
    // The last measurement repeats FindFaviconUrl while shiftJis is in scope.
    const tarn::ScopedCodePage shiftJis(tarn::CodePage::Cp932);
    std::printf("  the same in code page 932:  %.2f ms\n",
                MedianMilliseconds([&] { FindFaviconUrl(url, iconUrl); }));
    return 0;
}

// On Linux, VmHWM in /proc/self/status is the peak resident set in kB. stol skips the spaces after
// the colon and stops at " kB". The result is -1 if the line is absent.
long PeakResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

int BenchDownload(std::size_t size) {
    test::LocalHttpServer server;
    // Generated as it goes, so the server holds no more than one chunk either.
    server.Server().Get("/favicon.ico", [size](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            size, "image/x-icon",
            [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Chunks are at most 16 KiB. Only the chunk starting at offset 0 is filled with
                // '\0'; the rest are filled with 'i'.
                const std::string chunk(std::min<std::size_t>(length, 16 * 1024),
                                        offset == 0 ? '\0' : 'i');
                return sink.write(chunk.data(), chunk.size());
            });
    });
    server.Start();
    test::TempDir dir;
    // The peak is read after the server has started, so the difference is what the download added
    // on top.
    const long before = PeakResidentKib();
    const auto start = std::chrono::steady_clock::now();
    const bool result = DownloadFavicon(server.Url("/favicon.ico"), 1, dir.Path().string());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = PeakResidentKib();
    std::printf("icon of %zu bytes: %s in %.3f s, peak resident %ld KiB before, %ld KiB after "
                "(+%ld KiB)\n",
                size, result ? "stored" : "failed", seconds, before, after, after - before);
    return result ? 0 : 1;
}

// CPU time of the calling thread only, in milliseconds, so the server's threads are not counted.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Analyses the page and downloads its icon URL and fallbacks until one comes, as a worker does.
void TryPage(const std::string& what, const std::string& pageUrl,
             const test::LocalHttpServer& server) {
    // The server's request log only grows, so the difference counts the requests made by this
    // call.
    const std::size_t requestsBefore = server.Requests().size();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuMilliseconds();
    std::string iconUrl;
    std::vector<IconCandidate> fallbacks;
    // The return code is not checked; whatever iconUrl holds is tried first.
    FindFaviconUrl(pageUrl, iconUrl, nullptr, &fallbacks);
    std::printf("  %s: analysis %.1f ms CPU, %zu icon URLs offered\n", what.c_str(),
                ThreadCpuMilliseconds() - cpuStart, fallbacks.size() + 1);
    std::fflush(stdout);
    test::TempDir dir;
    std::size_t tried = 1;
    bool obtained = DownloadFavicon(iconUrl, 1, dir.Path().string());
    // tried starts at 1 for iconUrl and grows after each fallback. If the second fallback
    // succeeds, the count ends at 3.
    for (auto next = fallbacks.begin(); !obtained && next != fallbacks.end(); ++next, ++tried) {
        obtained = DownloadFavicon(next->url, 1, dir.Path().string());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  %s: %zu icon URLs tried, %zu requests to the page's server, %.2f s in all\n",
                what.c_str(), tried, server.Requests().size() - requestsBefore, seconds);
}

int BenchLinks(int count) {
    // A loopback port that is bound but not listening, so connections to it are refused.
    const test::LoopbackSocket closed = test::BindLoopback(test::NOT_LISTENING);
    const std::string closedSite = "http://127.0.0.1:" + std::to_string(closed.port);
    std::string missing = "<html><head>\n";
    std::string refused = missing;
    for (int i = 0; i < count; ++i) {
        const std::string path = "/i" + std::to_string(i) + ".png";
        missing += "<link rel=icon href=" + path + ">\n";
        refused += "<link rel=icon href=" + closedSite + path + ">\n";
    }
    test::LocalHttpServer server;
    for (const auto& [path, page] : {std::pair{"/missing.html", missing + "</head><body>\n"},
                                     std::pair{"/refused.html", refused + "</head><body>\n"}}) {
        // Each handler captures its page by value, so it does not depend on the loop's
        // temporaries.
        server.Server().Get(path, [page](const httplib::Request&, httplib::Response& res) {
            res.set_content(page, "text/html");
        });
    }
    server.Start();
    std::printf("a page declaring %d icons:\n", count);
    TryPage("all missing (404)", server.Url("/missing.html"), server);
    TryPage("all on a closed port", server.Url("/refused.html"), server);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // With no argument the mode is empty and falls through to the usage message.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "analysis") {
        return BenchAnalysis();
    }
    if (mode == "download" && argc > 2) {
        return BenchDownload(std::stoul(argv[2]));
    }
    if (mode == "links" && argc > 2) {
        return BenchLinks(std::stoi(argv[2]));
    }
    std::fprintf(stderr, "usage: qelvari-net-benchmark analysis | download BYTES | links COUNT\n");
    return 2;
}
