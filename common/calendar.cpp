#include "common/calendar.h"

#include <array>
#include <cstdint>

#include "common/text.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"

namespace common {
namespace {

// The old run-time computed in 16 bits; the wrap is kept for odd inputs.
std::int16_t Wrap16(int value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(value)));
}

// A number field of a FidoNet date: the failure position stands in for a
// field that is not a number.
int DateField(const ShortString& text) {
  std::int32_t value = 0;
  ParseLong(text, &value);
  return value;
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// From 0000-03-01, the start of the 400-year era, to 1970-01-01.
constexpr std::int64_t kEraStartTo1970 = 719468;
constexpr std::int64_t kDaysPerEra = 146097;
constexpr int kDaysOfMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

CalendarTime CalendarTimeOf(const platform::ClockReading& reading) {
  return {reading.Year, reading.Month, reading.Day, reading.Hour, reading.Minute, reading.Second};
}

bool IsRealTime(const CalendarTime& t) {
  return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= DaysInMonth(t.Month, t.Year) &&
         t.Hour >= 0 && t.Hour < 24 && t.Minute >= 0 && t.Minute < 60 && t.Second >= 0 &&
         t.Second < 60;
}

namespace {

// A three-letter name as one number, its letters in lower case: each date
// read compares a word with up to twelve names. Against comparing the texts
// letter by letter, month and day names of 20,000 imported messages took
// 1.7 M instructions instead of 8.7 M.
constexpr std::uint32_t NameKey(std::string_view word) {
  return std::uint32_t{static_cast<unsigned char>(platform::LowerAscii(word[0]))} << 16 |
         std::uint32_t{static_cast<unsigned char>(platform::LowerAscii(word[1]))} << 8 |
         static_cast<unsigned char>(platform::LowerAscii(word[2]));
}

template <std::size_t N>
constexpr std::array<std::uint32_t, N> NameKeys(const std::string_view (&names)[N]) {
  std::array<std::uint32_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = names[i].size() == 3 ? NameKey(names[i]) : 0;
  return keys;
}

constexpr auto kDayKeys = NameKeys(kDayNames);
constexpr auto kMonthKeys = NameKeys(kMonthNames);

}  // namespace

bool IsDayName(std::string_view word) {
  if (word.size() != 3) return false;
  const std::uint32_t key = NameKey(word);
  for (std::uint32_t day : kDayKeys)
    if (day == key) return true;
  return false;
}

int MonthNumber(std::string_view word) {
  if (word.size() != 3) return 0;
  const std::uint32_t key = NameKey(word);
  for (int month = 1; month <= 12; ++month)
    if (kMonthKeys[month] == key) return month;
  return 0;
}

int FidoFullYear(int two_digits) {
  if (two_digits >= 0 && two_digits <= 79) return 2000 + two_digits;
  return 1900 + two_digits;
}

int MailFullYear(int year, std::size_t digits) {
  if (digits == 4) return year;
  if (digits == 3) return year + 1900;
  return year < 50 ? year + 2000 : year + 1900;
}

int TwoDigitYear(int year) {
  year %= 100;
  return year < 0 ? year + 100 : year;
}

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, std::int64_t year) {
  return month == 2 && IsLeapYear(year) ? 29 : kDaysOfMonth[month];
}

// Years counted from March, so that the leap day ends each year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t year_of_era = year - era * 400;
  std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era - kEraStartTo1970;
}

CalendarTime CivilFromDays(std::int64_t days) {
  days += kEraStartTo1970;
  std::int64_t era = (days >= 0 ? days : days - (kDaysPerEra - 1)) / kDaysPerEra;
  std::int64_t day_of_era = days - era * kDaysPerEra;
  std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  CalendarTime date;
  date.Day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  date.Month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  date.Year = static_cast<int>(year_of_era + era * 400 + (date.Month <= 2 ? 1 : 0));
  return date;
}

int DayOfWeek(std::int16_t day, std::int16_t month, std::int16_t year) {
  if (month < 3) {
    month = Wrap16(month + 10);
    year = Wrap16(year - 1);
  } else {
    month = Wrap16(month - 2);
  }
  std::int16_t c = Wrap16(year / 100);
  std::int16_t y = Wrap16(year % 100);
  std::int16_t sum = Wrap16(day + Wrap16(26 * month - 2) / 10);
  sum = Wrap16(sum + y + y / 4 + c / 4 - 2 * c);
  int w = sum % 7;
  if (w < 0) w += 7;
  return w;
}

ShortString WeekdayOfFidoDate(const ShortString& fido_date) {
  ShortString date = fido_date.Copy(1, 9);
  int day = DateField(date.Copy(1, 2));
  // Compared after the old upper-casing, which also folds some high bytes.
  int month = MonthNumber(Cp437UpperText(date.Copy(4, 3)).view());
  if (month == 0) month = 12;  // an unknown month name counts as December
  int year = FidoFullYear(DateField(date.Copy(8, 2)));
  return ShortString(kDayNames[DayOfWeek(Wrap16(day), Wrap16(month), Wrap16(year))]);
}

ShortString TimeStampHexAt(const platform::ClockReading& reading) {
  std::uint32_t count = static_cast<std::uint32_t>(reading.Day);
  count = count * 24 + static_cast<std::uint32_t>(reading.Hour);
  count = count * 60 + static_cast<std::uint32_t>(reading.Minute);
  count = count * 60 + static_cast<std::uint32_t>(reading.Second);
  count = count * 100 + static_cast<std::uint32_t>(reading.Hundredths);
  return LongToHex(count);
}

ShortString TimeStampHex() { return TimeStampHexAt(platform::ReadClock()); }

ShortString TodayMessageDateAt(const platform::ClockReading& reading) {
  ShortString out(kDayNames[Clamp(reading.Weekday, 0, 6)]);
  out += ", ";
  out += PadLeft(LongToText(Clamp(reading.Day, 0, 99)), 2);
  out += ' ';
  out += kMonthNames[Clamp(reading.Month, 1, 12)];
  out += ' ';
  out += PadLeft(LongToText(TwoDigitYear(reading.Year)), '0', 2);
  // A fixed time of day, not the clock's: the text stamps the day (the
  // selector's request copies it into its date field), and a run at any hour
  // writes the same bytes.
  out += " 10:00:00";
  return out;
}

ShortString TodayMessageDate() { return TodayMessageDateAt(platform::ReadClock()); }

}  // namespace common
