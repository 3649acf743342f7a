// Day and month names, the weekday congruence and the clock stamps.
#ifndef COMMON_DATES_H_
#define COMMON_DATES_H_

#include <cstdint>
#include <string_view>

#include "common/short_string.h"

namespace platform {
struct ClockReading;
}  // namespace platform

namespace common {

inline constexpr std::string_view kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed 1 to 12; entry 0 is unused.
inline constexpr std::string_view kMonthNames[13] = {
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The proleptic Gregorian calendar; months are 1 to 12.
bool IsLeapYear(std::int64_t year);
int DaysInMonth(int month, std::int64_t year);

struct CivilDate {
  std::int64_t Year = 0;
  int Month = 0;
  int Day = 0;
};
// Days from 1970-01-01 to the date (negative before it), and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
CivilDate CivilFromDays(std::int64_t days);

// 0 (Sunday) to 6, in 16-bit signed arithmetic.
int DayOfWeek(std::int16_t day, std::int16_t month, std::int16_t year);
// The day name of a FidoNet date "DD Mon YY..." (years 00-79 are 20xx).
ShortString WeekdayOfFidoDate(const ShortString& fido_date);
// 8 hex digits: hundredths since the start of the month's day 0.
ShortString TimeStampHex();
// "Wed,  5 Jul 95 10:00:00" for today.
ShortString TodayMessageDate();

// The two above for a given clock reading.
ShortString TimeStampHexAt(const platform::ClockReading& reading);
ShortString TodayMessageDateAt(const platform::ClockReading& reading);

}  // namespace common

#endif  // COMMON_DATES_H_
