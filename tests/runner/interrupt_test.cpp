#include "job/job_status_text.h"
#include "testkit/local_http_server.h"
#include "testkit/run_child.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Ctrl-C while the runner's worker waits on a page that arrives one byte a second: the fetch is
// cut short, the favorite is not counted and the run ends saying it was stopped, with status 1.
TEST(TerminalRunner, CtrlCDuringASlowFetchEndsTheRunAtOnceAsStopped) {
    test::TempDir dir;
    test::LocalHttpServer slow;
    slow.ServeTrickling(".*", "text/html", ' ');
    slow.Start();
    test::WriteFile(dir / "home/Favorites/slow.url",
                    "[InternetShortcut]\r\nURL=" + slow.Url("/page.html") + "\r\n");
    const fs::path runner = dir / "qelvari-run";
    fs::copy_file(QELVARI_RUNNER, runner);
    test::WriteFile(dir / "qelvari.ini", "[Favicon]\nDefaultFolder=1\nAnalyzeHtml=1\nConnect=1\n");

    const ChildRun run = RunChild(runner, {},
                                  {{"HOME", (dir / "home").string()},
                                   {"XDG_DATA_DIRS", (dir / "none").string()},
                                   {"XDG_CACHE_HOME", (dir / "cache").string()},
                                   {"QELVARI_LOCK_FOLDER_FOR_TESTING", dir.Path().string()}},
                                  false, [&] { return slow.CountRequests("/page.html") > 0; });

    ASSERT_TRUE(run.afterInterrupt) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_LT(*run.afterInterrupt, std::chrono::seconds(3));
    EXPECT_NE(run.output.rfind(EndText(1, 0, 0, 0)), std::string::npos) << run.output;
    std::cout << "Ctrl-C during a slow fetch: the runner ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(*run.afterInterrupt).count()
              << " ms after it\n";
}

} // namespace
