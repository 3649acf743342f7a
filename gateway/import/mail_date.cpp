#include "gateway/import/mail_date.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "common/text.h"
#include "common/text_scan.h"
#include "platform/ascii_case.h"

namespace zelta {
namespace {

using common::ShortString;

struct NamedZone {
  std::string_view Name;
  int Minutes;
};

// The zones of RFC 822 and those that mail from Europe, Russia and the
// Pacific names most often.
constexpr NamedZone kNamedZones[] = {
    {"UT", 0},
    {"GMT", 0},
    {"Z", 0},
    {"UTC", 0},
    {"EST", -5 * 60},
    {"EDT", -4 * 60},
    {"CST", -6 * 60},
    {"CDT", -5 * 60},
    {"MST", -7 * 60},
    {"MDT", -6 * 60},
    {"PST", -8 * 60},
    {"PDT", -7 * 60},
    {"WET", 0},
    {"WEST", 60},
    {"BST", 60},
    {"IST", 60},
    {"CET", 60},
    {"CEST", 2 * 60},
    {"MET", 60},
    {"MEST", 2 * 60},
    {"MEZ", 60},
    {"MESZ", 2 * 60},
    {"EET", 2 * 60},
    {"EEST", 3 * 60},
    {"MSK", 3 * 60},
    {"MSD", 4 * 60},
    {"SAMT", 4 * 60},
    {"YEKT", 5 * 60},
    {"OMST", 6 * 60},
    {"KRAT", 7 * 60},
    {"IRKT", 8 * 60},
    {"YAKT", 9 * 60},
    {"VLAT", 10 * 60},
    {"MAGT", 11 * 60},
    {"PETT", 12 * 60},
    {"JST", 9 * 60},
    {"KST", 9 * 60},
    {"HKT", 8 * 60},
    {"AWST", 8 * 60},
    {"ACST", 9 * 60 + 30},
    {"AEST", 10 * 60},
    {"AEDT", 11 * 60},
    {"NZST", 12 * 60},
    {"NZDT", 13 * 60},
    {"AKST", -9 * 60},
    {"AKDT", -8 * 60},
    {"HST", -10 * 60},
    {"AST", -4 * 60},
    {"ADT", -3 * 60},
    {"NST", -3 * 60 - 30},
    {"NDT", -2 * 60 - 30},
};

constexpr int kMinutesPerDay = 24 * 60;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == ','; }

// Words of a date stand apart by blanks, tabs and commas.
constexpr std::string_view kSeparators = " \t,";

// A number of min_digits to max_digits digits taken from the front of *text.
std::optional<int> TakeNumber(std::string_view* text, std::size_t min_digits,
                              std::size_t max_digits) {
  std::size_t n = 0;
  int value = 0;
  while (n < text->size() && n < max_digits && IsDigit(static_cast<unsigned char>((*text)[n]))) {
    value = value * 10 + ((*text)[n] - '0');
    ++n;
  }
  if (n < min_digits) return std::nullopt;
  text->remove_prefix(n);
  return value;
}

std::optional<int> WholeNumber(std::string_view word, std::size_t min_digits,
                               std::size_t max_digits) {
  std::optional<int> value = TakeNumber(&word, min_digits, max_digits);
  if (!word.empty()) return std::nullopt;
  return value;
}

// Day, month and zone names are ASCII: no other letters need folding.
bool SameLetters(std::string_view a, std::string_view b) {
  return platform::EqualIgnoringAsciiCase(a, b);
}

// "Monday" and "Mon" alike.
bool StartsWithDayName(std::string_view word) {
  return word.size() >= 3 && common::IsDayName(word.substr(0, 3));
}

// "+hhmm", "-hhmm" or a known name; nothing for anything else.
std::optional<int> ZoneOffset(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    // "+hhmm", and in ISO 8601 dates also "+hh:mm" and "+hh".
    std::string digits(word.substr(1));
    if (digits.size() == 5 && digits[2] == ':') digits.erase(2, 1);
    if (digits.size() == 2) digits += "00";
    std::optional<int> hhmm = WholeNumber(digits, 4, 4);
    if (!hhmm || *hhmm % 100 > 59) return std::nullopt;
    int minutes = *hhmm / 100 * 60 + *hhmm % 100;
    return word[0] == '-' ? -minutes : minutes;
  }
  for (const NamedZone& zone : kNamedZones)
    if (SameLetters(word, zone.Name)) return zone.Minutes;
  return std::nullopt;
}

// "H:MM" or "HH:MM:SS"; whatever follows the time (a zone written without a
// blank) is left in *rest.
bool ParseTime(std::string_view word, HeaderDate* date, std::string_view* rest) {
  std::optional<int> hour = TakeNumber(&word, 1, 2);
  if (!hour || word.empty() || word[0] != ':') return false;
  word.remove_prefix(1);
  std::optional<int> minute = TakeNumber(&word, 2, 2);
  if (!minute) return false;
  int second = 0;
  if (!word.empty() && word[0] == ':') {
    word.remove_prefix(1);
    std::optional<int> s = TakeNumber(&word, 2, 2);
    if (!s) return false;
    second = *s;
  }
  if (*hour > 23 || *minute > 59 || second > 60) return false;
  date->Hour = *hour;
  date->Minute = *minute;
  // A leap second has no place in a Fido date.
  date->Second = second == 60 ? 59 : second;
  *rest = word;
  return true;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The value of the two digits at t[at] (both known to be digits).
int TwoDigits(std::string_view t, std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

// The layout nearly all mail has, read by its fixed positions.
constexpr std::string_view kFixedLayout = "Ddd, DD Mon YYYY HH:MM:SS +ZZZZ";
constexpr std::size_t kLayoutDigits[] = {5,  6,  12, 13, 14, 15, 17, 18,
                                         20, 21, 23, 24, 27, 28, 29, 30};

// Its blanks, punctuation, sign and digits; the names are checked apart.
bool FitsFixedLayout(std::string_view t) {
  if (t.size() < kFixedLayout.size()) return false;
  // A zone word that runs on ("+0300(EET)") is no zone to the word parser.
  if (t.size() > kFixedLayout.size() &&
      !IsSeparator(static_cast<unsigned char>(t[kFixedLayout.size()])))
    return false;
  bool fits = t[3] == ',' && t[4] == ' ' && t[7] == ' ' && t[11] == ' ' && t[16] == ' ' &&
              t[19] == ':' && t[22] == ':' && t[25] == ' ' && (t[26] == '+' || t[26] == '-');
  for (std::size_t at : kLayoutDigits) fits = fits && IsDigit(static_cast<unsigned char>(t[at]));
  return fits;
}

// Nothing unless the text has the fixed layout and names a possible date
// and a known zone; the word parser handles everything else, and gives the
// same result for every text this accepts.
std::optional<HeaderDate> ParseFixedLayout(std::string_view t) {
  if (!FitsFixedLayout(t) || !StartsWithDayName(t.substr(0, 3))) return std::nullopt;
  HeaderDate date;
  date.Month = common::MonthNumber(t.substr(8, 3));
  date.Day = TwoDigits(t, 5);
  date.Year = TwoDigits(t, 12) * 100 + TwoDigits(t, 14);
  date.Hour = TwoDigits(t, 17);
  date.Minute = TwoDigits(t, 20);
  date.Second = TwoDigits(t, 23);
  const int zone_hours = TwoDigits(t, 27);
  const int zone_minutes = TwoDigits(t, 29);
  if (date.Month == 0 || date.Day < 1 || date.Day > common::DaysInMonth(date.Month, date.Year) ||
      date.Hour > 23 || date.Minute > 59 || date.Second > 60 || zone_minutes > 59)
    return std::nullopt;
  if (date.Second == 60) date.Second = 59;
  const int zone = zone_hours * 60 + zone_minutes;
  date.ZoneMinutes = t[26] == '-' ? -zone : zone;
  return date;
}

void PutTwoDigits(char* out, int value) {
  value %= 100;
  if (value < 0) value += 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<HeaderDate> ParseMailDate(const ShortString& text) {
  if (std::optional<HeaderDate> date = ParseFixedLayout(text.view())) return date;
  if (std::optional<HeaderDate> date = ParseIsoDate(text.view())) return date;
  return ParseMailDateWords(text);
}

std::optional<HeaderDate> ParseIsoDate(std::string_view t) {
  while (!t.empty() && IsSeparator(static_cast<unsigned char>(t[0]))) t.remove_prefix(1);
  HeaderDate date;
  std::optional<int> year = TakeNumber(&t, 4, 4);
  if (!year || !t.starts_with('-')) return std::nullopt;
  t.remove_prefix(1);
  std::optional<int> month = TakeNumber(&t, 2, 2);
  if (!month || !t.starts_with('-')) return std::nullopt;
  t.remove_prefix(1);
  std::optional<int> day = TakeNumber(&t, 2, 2);
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > common::DaysInMonth(*month, *year))
    return std::nullopt;
  date.Year = *year;
  date.Month = *month;
  date.Day = *day;
  if (t.empty()) return date;  // a day alone: its midnight, zone unknown
  if (t[0] != 'T' && t[0] != 't' && t[0] != ' ') return std::nullopt;
  t.remove_prefix(1);
  std::string_view rest;
  if (!ParseTime(t, &date, &rest)) return std::nullopt;
  if (rest.starts_with('.') || rest.starts_with(',')) {  // a fraction of the second
    rest.remove_prefix(1);
    while (!rest.empty() && IsDigit(static_cast<unsigned char>(rest[0]))) rest.remove_prefix(1);
  }
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  rest = rest.substr(0, rest.find_first_of(" \t("));
  date.ZoneMinutes = ZoneOffset(rest);
  return date;
}

std::optional<HeaderDate> ParseEnvelopeDate(std::string_view envelope) {
  common::WordReader words(envelope, kSeparators);
  words.Next();  // the sender
  std::string_view word = words.Next();
  if (StartsWithDayName(word)) word = words.Next();
  HeaderDate date;
  date.Month = common::MonthNumber(word);
  std::optional<int> day = WholeNumber(words.Next(), 1, 2);
  std::string_view zone_word;
  if (date.Month == 0 || !day || !ParseTime(words.Next(), &date, &zone_word) || !zone_word.empty())
    return std::nullopt;
  std::string_view year_word = words.Next();
  // Some servers write the zone in front of the year.
  if (ZoneOffset(year_word)) year_word = words.Next();
  std::optional<int> year = WholeNumber(year_word, 4, 4);
  if (!year || *day < 1 || *day > common::DaysInMonth(date.Month, *year)) return std::nullopt;
  date.Year = *year;
  date.Day = *day;
  return date;
}

std::optional<HeaderDate> ParseMailDateWords(const ShortString& text) {
  common::WordReader words(text.view(), kSeparators);
  std::string_view word = words.Next();
  if (!word.empty() && !IsDigit(static_cast<unsigned char>(word[0]))) {
    if (!StartsWithDayName(word)) return std::nullopt;
    word = words.Next();
  }
  HeaderDate date;
  std::optional<int> day = WholeNumber(word, 1, 2);
  date.Month = common::MonthNumber(words.Next());
  std::string_view year_word = words.Next();
  std::optional<int> year = WholeNumber(year_word, 2, 4);
  if (!day || date.Month == 0 || !year) return std::nullopt;
  date.Year = common::MailFullYear(*year, year_word.size());
  date.Day = *day;
  if (date.Day < 1 || date.Day > common::DaysInMonth(date.Month, date.Year)) return std::nullopt;
  std::string_view zone_word;
  if (!ParseTime(words.Next(), &date, &zone_word)) return std::nullopt;
  if (zone_word.empty()) zone_word = words.Next();
  date.ZoneMinutes = ZoneOffset(zone_word);
  return date;
}

void AdjustDateHour(common::CalendarTime* date, int minutes) {
  // Most shifts stay within the day: no calendar arithmetic is needed.
  const std::int64_t in_same_day = std::int64_t{date->Hour} * 60 + date->Minute + minutes;
  if (in_same_day >= 0 && in_same_day < kMinutesPerDay) {
    date->Hour = static_cast<int>(in_same_day / 60);
    date->Minute = static_cast<int>(in_same_day % 60);
    return;
  }
  std::int64_t total = common::DaysFromCivil(date->Year, date->Month, date->Day) * kMinutesPerDay +
                       date->Hour * 60 + date->Minute + minutes;
  std::int64_t days = FloorDiv(total, kMinutesPerDay);
  std::int64_t in_day = total - days * kMinutesPerDay;
  const common::CalendarTime civil = common::CivilFromDays(days);
  date->Year = civil.Year;
  date->Month = civil.Month;
  date->Day = civil.Day;
  date->Hour = static_cast<int>(in_day / 60);
  date->Minute = static_cast<int>(in_day % 60);
}

int TimeZoneMinutes(const ShortString& time_zone) {
  std::int32_t value = 0;
  if (!common::ParseLong(time_zone, &value)) return 0;
  // Hours and minutes each keep the sign: -0130 is minus 90 minutes.
  return static_cast<int>(value / 100 * 60 + value % 100);
}

std::optional<int> MailZoneMinutes(std::string_view name) {
  // One word only: a date reader takes what follows its zone as a comment.
  if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  // Dates also write "+03" and "+03:00"; TIMEZONE takes the one form only.
  if ((name[0] == '+' || name[0] == '-') &&
      (name.size() != 5 || name.find_first_not_of("0123456789", 1) != std::string_view::npos))
    return std::nullopt;
  const std::string date = "1 Jan 2000 12:00:00 " + std::string(name);
  std::optional<HeaderDate> parsed = ParseMailDate(ShortString(date));
  if (!parsed) return std::nullopt;
  return parsed->ZoneMinutes;
}

ShortString FidoDateText(const ShortString& header, int zone_minutes,
                         std::optional<int>* header_zone) {
  std::optional<HeaderDate> date = ParseMailDate(header);
  if (!date) return ShortString();
  if (header_zone != nullptr) *header_zone = date->ZoneMinutes;
  if (date->ZoneMinutes) AdjustDateHour(&*date, zone_minutes - *date->ZoneMinutes);
  return FidoDateOf(*date);
}

ShortString MessageDateText(const ShortString& header, const ShortString& envelope,
                            int zone_minutes, common::CalendarTime (*now)(),
                            std::optional<int>* header_zone) {
  if (header_zone != nullptr) header_zone->reset();
  ShortString text = FidoDateText(header, zone_minutes, header_zone);
  if (!text.empty()) return text;
  // The server's envelope line is in its local time, taken as the gate's.
  if (std::optional<HeaderDate> date = ParseEnvelopeDate(envelope.view())) return FidoDateOf(*date);
  return FidoDateOf(now());
}

ShortString TzutcText(int zone_minutes) {
  // No plus sign: readers take the value as a signed number.
  const int magnitude = zone_minutes < 0 ? -zone_minutes : zone_minutes;
  char out[] = "-0000";
  PutTwoDigits(out + 1, magnitude / 60 % 100);
  PutTwoDigits(out + 3, magnitude % 60);
  return ShortString(zone_minutes < 0 ? std::string_view(out) : std::string_view(out + 1));
}

ShortString FidoDateOf(const common::CalendarTime& date_in) {
  const common::CalendarTime* date = &date_in;
  // "DD Mon YY  HH:MM:SS"
  char out[] = "00 Mon 00  00:00:00";
  PutTwoDigits(out, date->Day);
  std::memcpy(out + 3, common::kMonthNames[date->Month].data(), 3);
  PutTwoDigits(out + 7, date->Year);
  PutTwoDigits(out + 11, date->Hour);
  PutTwoDigits(out + 14, date->Minute);
  PutTwoDigits(out + 17, date->Second);
  return ShortString(std::string_view(out, sizeof out - 1));
}

}  // namespace zelta
