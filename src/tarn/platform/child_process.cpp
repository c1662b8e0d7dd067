#include "tarn/platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tarn {

namespace {

// The spawn attributes and file actions, destroyed whatever happens to the spawn.
class SpawnSetup {
public:
    SpawnSetup() {
        m_attributesReady = ::posix_spawnattr_init(&m_attributes) == 0;
        m_actionsReady = ::posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~SpawnSetup() {
        if (m_attributesReady) {
            ::posix_spawnattr_destroy(&m_attributes);
        }
        if (m_actionsReady) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Prepare(const std::vector<ChildProcess::FdMapping>& fds) {
        if (!m_attributesReady || !m_actionsReady) {
            return false;
        }
        // Signals we ignore (SIGPIPE) or block must not carry over into the child.
        sigset_t all;
        sigset_t none;
        ::sigfillset(&all);
        ::sigemptyset(&none);
        const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (::posix_spawnattr_setflags(&m_attributes, flags) != 0 ||
            ::posix_spawnattr_setsigdefault(&m_attributes, &all) != 0 ||
            ::posix_spawnattr_setsigmask(&m_attributes, &none) != 0 ||
            ::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                               0) != 0) {
            return false;
        }
        // The child's own chatter belongs in no one's terminal or captured output.
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            if (::posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", O_WRONLY, 0) != 0) {
                return false;
            }
        }
        int firstUnmapped = STDERR_FILENO + 1;
        for (const ChildProcess::FdMapping& mapping : fds) {
            if (::posix_spawn_file_actions_adddup2(&m_actions, mapping.parentFd, mapping.childFd) !=
                0) {
                return false;
            }
            firstUnmapped = std::max(firstUnmapped, mapping.childFd + 1);
        }
        // Libraries open descriptors without close-on-exec (libcurl's wake-up socket pair among
        // them); another thread's can be open at the moment of the spawn.
        return ::posix_spawn_file_actions_addclosefrom_np(&m_actions, firstUnmapped) == 0;
    }

    const posix_spawnattr_t* Attributes() const { return &m_attributes; }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }

private:
    posix_spawnattr_t m_attributes{};
    posix_spawn_file_actions_t m_actions{};
    bool m_attributesReady = false;
    bool m_actionsReady = false;
};

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const std::vector<std::string>& commandLine,
                                                  const std::vector<FdMapping>& fds) {
    if (commandLine.empty()) {
        return nullptr;
    }
    SpawnSetup setup;
    if (!setup.Prepare(fds)) {
        return nullptr;
    }
    std::vector<char*> argv;
    for (const std::string& argument : commandLine) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ) !=
        0) {
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    End(std::chrono::milliseconds(0));
}

bool ChildProcess::HasExited() const {
    // WNOWAIT leaves the child a zombie, so its group id cannot be handed to another process
    // before the group has been killed.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) {
            return true;
        }
    }
    return info.si_pid == m_pid;
}

void ChildProcess::End(std::chrono::milliseconds grace) {
    if (m_reaped) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!HasExited() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Helpers of the program may outlive it; they share its process group.
    ::killpg(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    }
    m_reaped = true;
}

} // namespace tarn
