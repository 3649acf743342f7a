#include "platform/cpu_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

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
