#include "platform/clock.h"

#include <time.h>

namespace platform {

namespace {

ClockReading Read(bool utc) {
  // clock_gettime rather than a raw system call, so that a fixed clock
  // (libfaketime) in the tests reaches the programs.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (utc)
    gmtime_r(&now.tv_sec, &local);
  else
    localtime_r(&now.tv_sec, &local);
  ClockReading r;
  r.Year = local.tm_year + 1900;
  r.Month = local.tm_mon + 1;
  r.Day = local.tm_mday;
  r.Weekday = local.tm_wday;
  r.Hour = local.tm_hour;
  r.Minute = local.tm_min;
  r.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  r.Hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return r;
}

}  // namespace

ClockReading ReadClock() { return Read(false); }
ClockReading ReadUtcClock() { return Read(true); }

void PauseForClock() {
  timespec pause{0, 1000000};
  nanosleep(&pause, nullptr);
}

}  // namespace platform
