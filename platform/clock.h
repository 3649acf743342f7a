// The local clock with real hundredths of a second.
#ifndef PLATFORM_CLOCK_H_
#define PLATFORM_CLOCK_H_

namespace platform {

struct ClockReading {
  int Year = 0;     // four digits
  int Month = 0;    // 1 to 12
  int Day = 0;      // 1 to 31
  int Weekday = 0;  // 0 = Sunday
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;  // 0 to 99
};

// One reading of the local date and time (the process's time zone).
ClockReading ReadClock();
// The same moment in UTC: a clock that never steps back at the end of
// summer time, for serial numbers that must not repeat.
ClockReading ReadUtcClock();

// Gives the processor away for about a millisecond: for loops that wait
// for the clock to reach its next hundredth.
void PauseForClock();

}  // namespace platform

#endif  // PLATFORM_CLOCK_H_
