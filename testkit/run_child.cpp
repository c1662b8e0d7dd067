/*
 * Starts a program with posix_spawn, with stdin on /dev/null, stdout into a pipe and the
 * environment merged. About every 20 ms the loop sends SIGINT once if asked, reads output and
 * samples the child's peak RSS and CPU time from /proc. Every 250 ms it can also sample the
 * browser group, and it reaps the child without blocking. After the reap it drains the pipe and
 * fills in wall time, summed browser CPU and the exit code.
 */
#include "testkit/run_child.h"

#include "tarn/platform/unique_fd.h"
#include "testkit/process_stats.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Extra variables override inherited ones of the same name. The result is sorted by name, and an
// inherited entry without '=' becomes "NAME=".
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        merged[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : extra) {
        merged[name] = value;
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : merged) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers stay valid only while texts is unchanged. The final null ends the list as
// posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment, bool sampleBrowser,
                  const std::function<bool()>& interruptWhen) {
    int pipeFds[2];
    // Both ends are close-on-exec, but the dup2 copy on stdout is not, so the child sees only its
    // stdout.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    tarn::UniqueFd readEnd(pipeFds[0]);
    tarn::UniqueFd writeEnd(pipeFds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);

    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = MergedEnvironment(environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(envp);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                                      envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets reads reach end of file once the child and whatever
    // inherited its stdout close it.
    writeEnd.Reset();
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program.string());
    }

    ChildRun run;
    char buffer[4096];
    bool endOfOutput = false;
    int status = 0;
    // Starting an hour back makes the first round sample the browser at once.
    auto lastBrowserSample = start - std::chrono::hours(1);
    std::map<pid_t, double> browserCpuSeconds;
    std::optional<std::chrono::steady_clock::time_point> interrupted;
    for (;;) {
        // The callback is asked each round until it says yes, so SIGINT is sent at most once.
        if (interruptWhen && !interrupted && interruptWhen()) {
            ::kill(pid, SIGINT);
            interrupted = std::chrono::steady_clock::now();
        }
        pollfd readable{readEnd.Get(), POLLIN, 0};
        // After end of output, poll watches no descriptors and just sleeps 20 ms, which paces the
        // loop.
        if (::poll(&readable, endOfOutput ? 0 : 1, 20) > 0) {
            const ssize_t count = ::read(readEnd.Get(), buffer, sizeof buffer);
            // A read of 0 (end of file) or a failed read both stop further reads.
            endOfOutput = count <= 0;
            run.output.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        }
        // Read from the running child: what wait4 reports would include the browser it
        // started and reaped.
        if (const double peak = PeakResidentMiB(pid); peak > 0) {
            run.maxRssMiB = peak;
        }
        if (const std::optional<ProcessStat> stat = ReadProcessStat(pid)) {
            run.cpu = std::chrono::duration<double>(stat->cpuSeconds);
        }
        // The browser's processes are many; a look at them now and then is enough.
        if (sampleBrowser &&
            std::chrono::steady_clock::now() - lastBrowserSample > std::chrono::milliseconds(250)) {
            lastBrowserSample = std::chrono::steady_clock::now();
            const std::vector<ProcessStat> browser = ChildGroup(pid);
            run.peakBrowserPssMiB = std::max(run.peakBrowserPssMiB, PssMiB(browser));
            for (const ProcessStat& process : browser) {
                // Each pid's value is overwritten, so a process that ended between samples keeps
                // its last sample.
                browserCpuSeconds[process.pid] = process.cpuSeconds;
            }
        }
        // Reaped by itself rather than at the end of its output: a browser it started could
        // hold the pipe open for a moment longer.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (interrupted) {
                run.afterInterrupt = std::chrono::steady_clock::now() - *interrupted;
            }
            break;
        }
    }
    ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK);
    for (ssize_t count = 0;
         !endOfOutput && (count = ::read(readEnd.Get(), buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(count));
    }
    run.wall = std::chrono::steady_clock::now() - start;
    for (const auto& [browserPid, seconds] : browserCpuSeconds) {
        run.browserCpu += std::chrono::duration<double>(seconds);
    }
    // A child killed by a signal reports 128 plus the signal, as a shell does: SIGINT (2) gives
    // 130.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
