#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

// What /proc tells of running processes, for the benchmarks.

struct ProcessStat {
    pid_t pid = 0;
    char state = 0; // 'Z' for a zombie
    pid_t parent = 0;
    pid_t group = 0;
    double cpuSeconds = 0; // user and system time so far
};

std::optional<ProcessStat> ReadProcessStat(pid_t pid);
std::vector<ProcessStat> ListProcesses();

// Proportional set size in KiB; 0 for a process that has gone.
long PssKiB(pid_t pid);

// Peak resident size in MiB so far; 0 for a process that has gone or been reaped.
double PeakResidentMiB(pid_t pid);

// The processes of the group led by a child of parent: the tree of a browser that parent started
// in its own session.
std::vector<ProcessStat> ChildGroup(pid_t parent);

// The PSS of the processes together, in MiB.
double PssMiB(const std::vector<ProcessStat>& processes);
