#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarn {

// A program started in a session of its own, so that ending it also ends every process it
// started. The process is ended and reaped at the latest when the object goes.
class ChildProcess {
public:
    // A descriptor of ours that the child receives under another number.
    struct FdMapping {
        int parentFd;
        int childFd;
    };

    // Starts commandLine[0] (searched on PATH when it holds no "/") with the mapped descriptors,
    // standard input from /dev/null, the default disposition and an empty mask for every
    // signal. nullptr when it cannot be started.
    static std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& commandLine,
                                               const std::vector<FdMapping>& fds);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // Gives the program up to the grace time to exit, then kills its whole process group, and
    // reaps it. Later calls do nothing.
    void End(std::chrono::milliseconds grace);

    // The code the program exited with by itself, once End has reaped it; nullopt while it runs
    // or when it was killed.
    std::optional<int> ExitCode() const { return m_exitCode; }

private:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}

    bool HasExited() const;

    pid_t m_pid;
    bool m_reaped = false;
    std::optional<int> m_exitCode;
};

} // namespace tarn
