#include "common/dates.h"

#include <cstdint>

#include "common/text.h"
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

// Two-digit years 00 to 79 are this century's, 80 to 99 the last one's.
int FullYear(int two_digits) {
  if (two_digits >= 0 && two_digits <= 79) return 2000 + two_digits;
  return 1900 + two_digits;
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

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
  ShortString month_text = UpperText(date.Copy(4, 3));
  int month = 12;  // an unknown month name counts as December
  for (int i = 1; i <= 11; ++i) {
    if (UpperText(ShortString(kMonthNames[i])) == month_text) {
      month = i;
      break;
    }
  }
  int year = FullYear(DateField(date.Copy(8, 2)));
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
  int year = reading.Year % 100;
  if (year < 0) year += 100;
  out += PadLeft(LongToText(year), '0', 2);
  out += " 10:00:00";
  return out;
}

ShortString TodayMessageDate() { return TodayMessageDateAt(platform::ReadClock()); }

}  // namespace common
