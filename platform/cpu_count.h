// How many processors this process may use: the CPUs of its affinity mask,
// lowered by its cgroup's CPU limit (cgroup v2 cpu.max, or v1
// cpu.cfs_quota_us over cpu.cfs_period_us). The parsers take the files'
// text so that any content can be tested; none of them trusts it.
#ifndef PLATFORM_CPU_COUNT_H_
#define PLATFORM_CPU_COUNT_H_

#include <string>
#include <string_view>

namespace platform {

// The processors this process may use, at least 1. Reads /proc and the
// cgroup files on each call. Safe from any thread.
int UsableProcessors();

// The affinity count lowered by a CPU limit, rounded up (a quota of 1.5 CPUs
// keeps two busy part of the time): affinity when no limit is known. A
// non-positive affinity counts as 1.
int LimitProcessors(int affinity, double cpu_limit);

// The CPU limit of the cgroups that /proc/self/cgroup's text names, read
// under cgroup_root (/sys/fs/cgroup; v1 hierarchies in its "cpu,cpuacct" or
// "cpu" folder): the lowest of the process's cgroup and its ancestors, v2
// first, 0 when none is set or readable.
double CgroupCpuLimit(std::string_view proc_self_cgroup, const std::string& cgroup_root);

// The CPUs that a cgroup v2 "cpu.max" text ("max 100000", "150000 100000")
// allows, or 0 for no limit or text that says nothing sane.
double CpuMaxLimit(std::string_view cpu_max);

// The CPUs of cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us texts, or 0
// as CpuMaxLimit (a quota of -1 is no limit).
double CfsQuotaLimit(std::string_view quota, std::string_view period);

// The cgroup v2 path of /proc/self/cgroup's text (the "0::" line), or "" when
// it has none.
std::string UnifiedCgroupPath(std::string_view proc_self_cgroup);

// The path of a v1 hierarchy with the cpu controller in /proc/self/cgroup's
// text (a line "N:cpu,cpuacct:/path"), or "" when it has none.
std::string CpuCgroupV1Path(std::string_view proc_self_cgroup);

}  // namespace platform

#endif  // PLATFORM_CPU_COUNT_H_
