/*
 * Reads /proc to describe processes. The stat file gives state, parent, group and CPU time,
 * smaps_rollup gives PSS and status gives peak resident size. ChildGroup uses ListProcesses to
 * find the group led by a direct child of a process. A file that is missing or unreadable gives
 * nullopt or 0 rather than an error.
 */
#include "testkit/process_stats.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path ProcPath(pid_t pid) {
    return "/proc/" + std::to_string(pid);
}

} // namespace

std::optional<ProcessStat> ReadProcessStat(pid_t pid) {
    std::ifstream file(ProcPath(pid) / "stat");
    std::string line;
    // The name in parentheses may hold blanks; the fields follow its closing one.
    const std::size_t nameEnd = std::getline(file, line) ? line.rfind(')') : std::string::npos;
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    ProcessStat stat;
    stat.pid = pid;
    long skipped = 0;
    double userTicks = 0;
    double systemTicks = 0;
    // After the name come state, parent pid and process group. The loop then skips fields 6 to 13,
    // leaving utime and stime as fields 14 and 15.
    fields >> stat.state >> stat.parent >> stat.group;
    for (int field = 6; field <= 13; ++field) { // session to cmajflt
        fields >> skipped;
    }
    if (!(fields >> userTicks >> systemTicks)) {
        return std::nullopt;
    }
    // The times are in clock ticks. For example, 250 user and 50 system ticks at 100 ticks per
    // second give 3.0 seconds.
    stat.cpuSeconds = (userTicks + systemTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return stat;
}

std::vector<ProcessStat> ListProcesses() {
    std::vector<ProcessStat> processes;
    std::error_code error;
    // The error_code overload makes an unreadable /proc give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are process directories, so entries such as "self" are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process that exits between listing and reading gives nullopt and is left out.
        if (const std::optional<ProcessStat> stat = ReadProcessStat(std::stoi(name))) {
            processes.push_back(*stat);
        }
    }
    return processes;
}

long PssKiB(pid_t pid) {
    std::ifstream rollup(ProcPath(pid) / "smaps_rollup");
    std::string key;
    long value = 0;
    while (rollup >> key) {
        // The line reads like "Pss: 1234 kB". Each key that does not match has the rest of its
        // line skipped.
        if (key == "Pss:" && rollup >> value) {
            return value;
        }
        rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

double PeakResidentMiB(pid_t pid) {
    std::ifstream status(ProcPath(pid) / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            // The value is in kB. stod skips the leading blanks and stops before " kB", so 12345
            // kB gives about 12.06 MiB.
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

std::vector<ProcessStat> ChildGroup(pid_t parent) {
    std::vector<ProcessStat> processes = ListProcesses();
    pid_t leader = 0;
    for (const ProcessStat& process : processes) {
        // The leader is a child of parent that leads its own group. If several match, the last one
        // listed wins. With none, leader stays 0 and every process is removed.
        if (process.parent == parent && process.group == process.pid) {
            leader = process.pid;
        }
    }
    std::erase_if(processes, [leader](const ProcessStat& process) {
        return leader == 0 || process.group != leader;
    });
    return processes;
}

double PssMiB(const std::vector<ProcessStat>& processes) {
    long total = 0;
    for (const ProcessStat& process : processes) {
        total += PssKiB(process.pid);
    }
    return static_cast<double>(total) / 1024;
}
