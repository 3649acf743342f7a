#include "gateway/export/mail_date.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/calendar.h"
#include "common/text_scan.h"

namespace zelta {
namespace {

// A number of one or two digits.
std::optional<int> SmallNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "HH:MM" or, with seconds, "HH:MM:SS".
bool ReadTime(std::string_view text, bool with_seconds, CalendarTime* t) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::optional<int> hour = SmallNumber(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  std::optional<int> minute, second = 0;
  if (with_seconds) {
    std::size_t colon2 = rest.find(':');
    if (colon2 == std::string_view::npos) return false;
    minute = SmallNumber(rest.substr(0, colon2));
    second = SmallNumber(rest.substr(colon2 + 1));
  } else {
    minute = SmallNumber(rest);
  }
  if (!hour || !minute || !second) return false;
  t->Hour = *hour;
  t->Minute = *minute;
  t->Second = *second;
  return true;
}

std::string Format(const CalendarTime& t, std::string_view zone) {
  int weekday =
      common::DayOfWeek(static_cast<std::int16_t>(t.Day), static_cast<std::int16_t>(t.Month),
                        static_cast<std::int16_t>(t.Year));
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d ",
                common::kDayNames[weekday].data(), t.Day, common::kMonthNames[t.Month].data(),
                t.Year, t.Hour, t.Minute, t.Second);
  return std::string(text) + std::string(zone);
}

}  // namespace

std::optional<CalendarTime> ParseFidoDate(std::string_view text) {
  std::vector<std::string_view> f = common::SplitWords(text, " ");
  bool seadog = f.size() == 5 && common::IsDayName(f[0]);
  if (seadog) f.erase(f.begin());
  if (f.size() != 4) return std::nullopt;
  std::optional<int> day = SmallNumber(f[0]);
  const int month = common::MonthNumber(f[1]);
  if (f[2].size() != 2) return std::nullopt;
  std::optional<int> year = SmallNumber(f[2]);
  if (!day || month == 0 || !year) return std::nullopt;
  CalendarTime t;
  t.Day = *day;
  t.Month = month;
  t.Year = common::FidoFullYear(*year);
  if (!ReadTime(f[3], !seadog, &t) || !common::IsRealTime(t)) return std::nullopt;
  return t;
}

std::optional<std::string> ZoneOfTzutc(std::string_view value) {
  char sign = '+';
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
    sign = value[0];
    value.remove_prefix(1);
  }
  if (value.size() != 4) return std::nullopt;
  std::optional<int> hours = SmallNumber(value.substr(0, 2));
  std::optional<int> minutes = SmallNumber(value.substr(2));
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  return sign + std::string(value);
}

std::string MailZone(std::string_view tzutc, std::string_view time_zone) {
  if (std::optional<std::string> zone = ZoneOfTzutc(tzutc)) return *zone;
  if (!time_zone.empty()) return std::string(time_zone);
  return "-0000";
}

std::optional<CalendarTime> PacketDate(const PacketHeader& h) {
  // The first packets were written in 1980; 0 is an empty field.
  constexpr int kFirstYear = 1980;
  constexpr int kLastYear = 9999;
  CalendarTime t{h.Year, h.Month + 1, h.Day, h.Hour, h.Minute, h.Second};
  if (t.Year < kFirstYear || t.Year > kLastYear || !common::IsRealTime(t)) return std::nullopt;
  return t;
}

std::string DateHeaderText(std::string_view fido_date, const PacketHeader& packet,
                           const platform::ClockReading& now, std::string_view zone) {
  if (std::optional<CalendarTime> t = ParseFidoDate(fido_date)) return Format(*t, zone);
  if (std::optional<CalendarTime> t = PacketDate(packet)) return Format(*t, zone);
  return Format(common::CalendarTimeOf(now), zone);
}

}  // namespace zelta
