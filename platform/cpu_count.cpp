#include "platform/cpu_count.h"

#include <sched.h>

#include <charconv>
#include <cstdint>
#include <fstream>

namespace platform {
namespace {

// A cgroup's files are small; more than this is not one.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::size_t kMaxPathBytes = 4096;

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string text;
  char buffer[4096];
  while (text.size() < kMaxFileBytes && in.read(buffer, sizeof buffer).gcount() > 0)
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  return text;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal number in text, or -1 (a sign only where negative allows).
std::int64_t Number(std::string_view text, bool negative_allowed) {
  text = Trim(text);
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty()) return -1;
  if (value < 0 && !negative_allowed) return -1;
  return value;
}

double Ratio(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<double>(quota) / static_cast<double>(period);
}

// The path after "ID:CONTROLLERS:" of the first line that accepts.
template <typename Accept>
std::string CgroupLinePath(std::string_view text, Accept accept) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view path = line.substr(second + 1);
    // A path that climbs out of the hierarchy, or longer than any path
    // could be, is not to be followed.
    if (path.empty() || path.front() != '/' || path.find("..") != std::string_view::npos ||
        path.size() > kMaxPathBytes)
      continue;
    if (accept(line.substr(0, first), line.substr(first + 1, second - first - 1)))
      return std::string(path);
  }
  return "";
}

int AffinityCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

double V2Limit(const std::string& folder) {
  return CpuMaxLimit(ReadSmallFile(folder + "/cpu.max"));
}

double V1Limit(const std::string& folder) {
  return CfsQuotaLimit(ReadSmallFile(folder + "/cpu.cfs_quota_us"),
                       ReadSmallFile(folder + "/cpu.cfs_period_us"));
}

// The lowest positive limit of the cgroup at path under mount and of its
// ancestors: a parent's limit binds its children too, and in a container
// the mount may be the container's own cgroup rather than the path's root.
double LowestLimit(const std::string& mount, std::string path,
                   double (*limit_of)(const std::string&)) {
  if (path == "/") path.clear();
  double lowest = 0;
  for (;;) {
    const double limit = limit_of(mount + path);
    if (limit > 0 && (lowest == 0 || limit < lowest)) lowest = limit;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return lowest;
    path.resize(slash);
  }
}

}  // namespace

double CgroupCpuLimit(std::string_view proc_self_cgroup, const std::string& cgroup_root) {
  const std::string unified = UnifiedCgroupPath(proc_self_cgroup);
  if (!unified.empty()) {
    const double limit = LowestLimit(cgroup_root, unified, V2Limit);
    if (limit > 0) return limit;
  }
  const std::string v1 = CpuCgroupV1Path(proc_self_cgroup);
  if (v1.empty()) return 0;
  for (const char* mount : {"/cpu,cpuacct", "/cpu"}) {
    const double limit = LowestLimit(cgroup_root + mount, v1, V1Limit);
    if (limit > 0) return limit;
  }
  return 0;
}

int LimitProcessors(int affinity, double cpu_limit) {
  if (affinity < 1) affinity = 1;
  if (!(cpu_limit > 0) || cpu_limit >= affinity) return affinity;
  const int whole = static_cast<int>(cpu_limit);
  const int limited = whole < cpu_limit ? whole + 1 : whole;
  return limited < 1 ? 1 : limited;
}

double CpuMaxLimit(std::string_view cpu_max) {
  cpu_max = Trim(cpu_max);
  const std::size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::string_view quota = cpu_max.substr(0, space);
  if (quota == "max") return 0;
  return Ratio(Number(quota, false), Number(cpu_max.substr(space + 1), false));
}

double CfsQuotaLimit(std::string_view quota, std::string_view period) {
  return Ratio(Number(quota, true), Number(period, false));
}

std::string UnifiedCgroupPath(std::string_view proc_self_cgroup) {
  return CgroupLinePath(proc_self_cgroup, [](std::string_view id, std::string_view controllers) {
    return id == "0" && controllers.empty();
  });
}

std::string CpuCgroupV1Path(std::string_view proc_self_cgroup) {
  return CgroupLinePath(proc_self_cgroup, [](std::string_view, std::string_view controllers) {
    while (!controllers.empty()) {
      const std::size_t comma = controllers.find(',');
      if (controllers.substr(0, comma) == "cpu") return true;
      if (comma == std::string_view::npos) break;
      controllers.remove_prefix(comma + 1);
    }
    return false;
  });
}

int UsableProcessors() {
  return LimitProcessors(AffinityCount(),
                         CgroupCpuLimit(ReadSmallFile("/proc/self/cgroup"), "/sys/fs/cgroup"));
}

}  // namespace platform
