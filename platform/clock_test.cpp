#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

namespace platform {
namespace {

// The fields of one reading, as a number that grows with time.
long long Stamp(int year, int month, int day, int hour, int minute, int second) {
  return ((((year * 13LL + month) * 32 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

long long LocalStamp(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  return Stamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
               local.tm_sec);
}

TEST(ClockTest, ReadsTheLocalTimeWithHundredths) {
  setenv("TZ", "Asia/Vladivostok", 1);  // far from UTC, so a UTC reading shows
  tzset();
  // Not time(): it reads a coarse clock that can lag the fine one by a tick.
  timespec fine{};
  clock_gettime(CLOCK_REALTIME, &fine);
  time_t before = fine.tv_sec;
  ClockReading r = ReadClock();
  clock_gettime(CLOCK_REALTIME, &fine);
  time_t after = fine.tv_sec;
  long long got = Stamp(r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second);
  EXPECT_GE(got, LocalStamp(before));
  EXPECT_LE(got, LocalStamp(after));
  tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(r.Weekday, local.tm_wday);
  EXPECT_GE(r.Hundredths, 0);
  EXPECT_LE(r.Hundredths, 99);
  unsetenv("TZ");
  tzset();
}

TEST(ClockTest, HundredthsMoveOn) {
  ClockReading first = ReadClock();
  bool moved = false;
  for (int i = 0; i < 1000000 && !moved; ++i) {
    ClockReading r = ReadClock();
    moved = r.Hundredths != first.Hundredths;
  }
  EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace platform
