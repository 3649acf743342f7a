// The calendar: day and month names, the date struct, the two-digit year
// rules, day counts, the weekday congruence and the clock stamps.
#ifndef COMMON_CALENDAR_H_
#define COMMON_CALENDAR_H_

#include <cstddef>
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

// A date and time of day; no zone.
struct CalendarTime {
  int Year = 0;   // in full
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};
CalendarTime CalendarTimeOf(const platform::ClockReading& reading);
// A day that exists and a time of day from 00:00:00 to 23:59:59.
bool IsRealTime(const CalendarTime& time);

// Names in any ASCII letter case: the three letters of a day ("Mon"), of a
// month ("Jan", giving 1 to 12; 0 for any other word).
bool IsDayName(std::string_view word);
int MonthNumber(std::string_view word);

// The two-digit year rules. FidoNet dates: 00-79 are 20xx, 80-99 19xx.
int FidoFullYear(int two_digits);
// Mail headers (RFC 5322): two digits 00-49 are 20xx, 50-99 19xx; three
// digits count from 1900; four are the year itself.
int MailFullYear(int year, std::size_t digits);
// The last two digits of a year, 0 to 99 also before year 0.
int TwoDigitYear(int year);

// Days from 1970-01-01 to the date (negative before it), and back (the time
// of day left 0). Years must fit an int.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
CalendarTime CivilFromDays(std::int64_t days);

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

#endif  // COMMON_CALENDAR_H_
