#include "platform/cpu_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(CpuCount, CgroupLimitsOfAnyText) {
  const struct {
    const char* Text;
    double Expected;
  } cpu_max[] = {
      {"max 100000\n", 0},
      {"150000 100000\n", 1.5},
      {"200000 100000", 2},
      {"50000 100000\n", 0.5},
      {"", 0},
      {"garbage", 0},
      {"100000", 0},
      {"0 100000", 0},
      {"-5 100000", 0},
      {"100000 0", 0},
      {"100000 -1", 0},
      {"1e5 100000", 0},
      {"99999999999999999999999 100000", 0},
      {"100000 100000 extra", 0},
  };
  for (const auto& c : cpu_max) EXPECT_DOUBLE_EQ(CpuMaxLimit(c.Text), c.Expected) << c.Text;
  const struct {
    const char* Quota;
    const char* Period;
    double Expected;
  } cfs[] = {
      {"-1\n", "100000\n", 0},   {"300000\n", "100000\n", 3},
      {"25000", "100000", 0.25}, {"", "", 0},
      {"x", "100000", 0},        {"100000", "0", 0},
      {"100000", "-100000", 0},  {"100000", "", 0},
  };
  for (const auto& c : cfs)
    EXPECT_DOUBLE_EQ(CfsQuotaLimit(c.Quota, c.Period), c.Expected) << c.Quota << "/" << c.Period;
}

TEST(CpuCount, CgroupPathsOfProcSelfCgroup) {
  const struct {
    const char* Text;
    const char* Unified;
    const char* CpuV1;
  } cases[] = {
      {"0::/user.slice/session-2.scope\n", "/user.slice/session-2.scope", ""},
      {"0::/\n", "/", ""},
      {"12:cpu,cpuacct:/docker/abc\n11:memory:/docker/abc\n0::/\n", "/", "/docker/abc"},
      {"4:cpuacct,cpu:/a\n", "", "/a"},
      {"3:cpuset:/a\n2:cpuacct:/b\n", "", ""},
      {"1:name=systemd:/init.scope\n", "", ""},
      {"0::/../../etc\n5:cpu:relative\n", "", ""},
      {"", "", ""},
      {"0:", "", ""},
      {"::::\n\n\n0::", "", ""},
  };
  const std::string deep = "0::" + std::string(5000, '/') + "\n";
  EXPECT_EQ(UnifiedCgroupPath(deep), "");
  for (const auto& c : cases) {
    EXPECT_EQ(UnifiedCgroupPath(c.Text), c.Unified) << c.Text;
    EXPECT_EQ(CpuCgroupV1Path(c.Text), c.CpuV1) << c.Text;
  }
}

TEST(CpuCount, ALimitLowersTheAffinityCountRoundingUp) {
  const struct {
    int Affinity;
    double Limit;
    int Expected;
  } cases[] = {
      {8, 0, 8}, {8, 2, 2}, {8, 1.5, 2}, {8, 0.25, 1}, {2, 16, 2}, {0, 0, 1}, {-3, 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LimitProcessors(c.Affinity, c.Limit), c.Expected) << c.Affinity << " " << c.Limit;
}

TEST(CpuCount, UsableProcessorsAreAtLeastOneAndNoMoreThanTheMachinesOwn) {
  const int usable = UsableProcessors();
  EXPECT_GE(usable, 1);
  const unsigned machine = std::thread::hardware_concurrency();
  if (machine > 0) {
    EXPECT_LE(usable, static_cast<int>(machine));
  }
}

// Fake cgroup trees: the lowest limit on the way up counts, v2 before v1,
// and files that are missing or hold nonsense count as no limit.
TEST(CpuCount, CgroupLimitOfTheProcessesCgroupAndItsAncestors) {
  const struct {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    const char* ProcSelfCgroup;
    double Expected;
  } cases[] = {
      {"v2 own", {{"a/b/cpu.max", "200000 100000\n"}}, "0::/a/b\n", 2},
      {"v2 parent lower",
       {{"a/b/cpu.max", "400000 100000\n"}, {"a/cpu.max", "150000 100000\n"}},
       "0::/a/b\n",
       1.5},
      {"v2 no limit", {{"a/b/cpu.max", "max 100000\n"}}, "0::/a/b\n", 0},
      {"v2 in a container's own root", {{"cpu.max", "100000 100000\n"}}, "0::/docker/x\n", 1},
      {"v2 nonsense", {{"a/cpu.max", "\x01\xff 12"}}, "0::/a\n", 0},
      {"v1 cpu,cpuacct",
       {{"cpu,cpuacct/d/cpu.cfs_quota_us", "300000\n"},
        {"cpu,cpuacct/d/cpu.cfs_period_us", "100000\n"}},
       "3:cpu,cpuacct:/d\n0::/\n",
       3},
      {"v1 cpu alone, unlimited",
       {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
       "1:cpu:/\n",
       0},
      {"v1 period missing", {{"cpu/d/cpu.cfs_quota_us", "300000\n"}}, "1:cpu:/d\n", 0},
      {"nothing", {}, "", 0},
  };
  for (const auto& c : cases) {
    test_support::TestFolder root;
    for (const auto& [path, text] : c.Files) {
      std::filesystem::create_directories(std::filesystem::path(root / path).parent_path());
      test_support::WriteBytes(root / path, text);
    }
    EXPECT_DOUBLE_EQ(CgroupCpuLimit(c.ProcSelfCgroup, root.Path()), c.Expected) << c.Name;
  }
}

// As under taskset: a thread bound to one CPU of many may use one, whatever
// the machine has.
TEST(CpuCount, UsableProcessorsFollowTheAffinityMask) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &mask)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  int bound = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) bound = UsableProcessors();
  }).join();
  EXPECT_EQ(bound, 1);
}

}  // namespace
}  // namespace platform
