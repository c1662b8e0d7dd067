#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One finished run of a program started by the benchmark or the end-to-end test.
struct ChildRun {
    int exitCode = -1;
    std::string output; // everything it wrote to stdout
    std::chrono::duration<double> wall{};
    // The program itself, without the processes it started, sampled until it ended.
    std::chrono::duration<double> cpu{}; // user and system time
    double maxRssMiB = 0;
    // The browser tree it started, sampled while it ran: the CPU time of a process is its last
    // sample's.
    double peakBrowserPssMiB = 0;
    std::chrono::duration<double> browserCpu{};
    // From the interrupt to the program's end, when one was sent.
    std::optional<std::chrono::duration<double>> afterInterrupt;
};

// Runs the program with the arguments and extra environment, stdout captured, stdin empty.
// With sampleBrowser, the PSS and CPU time of the browser tree it starts are sampled while it runs.
// The program is sent SIGINT, as by Ctrl-C, the first time interruptWhen says so.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, bool sampleBrowser = false,
                  const std::function<bool()>& interruptWhen = {});
