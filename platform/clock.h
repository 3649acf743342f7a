// The local clock with real hundredths of a second.
#ifndef PLATFORM_CLOCK_H_
#define PLATFORM_CLOCK_H_

namespace platform {

struct ClockReading {
  int Year = 0;        // four digits
  int Month = 0;       // 1 to 12
  int Day = 0;         // 1 to 31
  int Weekday = 0;     // 0 = Sunday
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;  // 0 to 99
};

// One reading of the local date and time (the process's time zone).
ClockReading ReadClock();

}  // namespace platform

#endif  // PLATFORM_CLOCK_H_
