#include "gateway/import/mail_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gateway/gateway_config.h"

namespace zelta {
namespace {

struct DateCase {
  // Goes through TimeZoneMinutes before use, so a row also depends on how that reads blanks, signs
  // and bad text.
  const char* TimeZone;
  const char* Header;
  // Holds a two-digit year, so a row cannot show which century the parser chose unless a leap day
  // depends on it.
  const char* Expected;
};

// The time moves by the gate's offset less the header's. For 18:10 at -0500 in a +0300 gate that
// is 180 + 300 = 480 minutes, which gives 02:10 on the 6th. The rows with the year as "95" are
// outside the quick layout and must give the same kind of result as those with 1995.
TEST(FidoDateText, FixedLayoutWithWholeHourZoneKeepsTheDay) {
  const DateCase cases[] = {
      {"+0300", "Thu, 05 Jan 1995 12:34:56 +0300", "05 Jan 95  12:34:56"},
      {"+0300", "Thu, 05 Jan 95 12:34:56 +0300", "05 Jan 95  12:34:56"},
      {"+0300", "Thu, 05 Jan 1995 10:00:00 +0000", "05 Jan 95  13:00:00"},
      {"+0300", "Thu, 05 Jan 1995 18:10:00 -0500", "06 Jan 95  02:10:00"},
      {"0", "Thu, 05 Jan 95 04:10:00 +0300", "05 Jan 95  01:10:00"},
      {"  -0200", "Thu, 05 Jan 1995 12:00:00 +0100", "05 Jan 95  09:00:00"},
  };
  // A failed row does not stop the loop, and the streamed header and zone tell which row it was.
  for (const DateCase& c : cases)
    EXPECT_EQ(FidoDateText(c.Header, TimeZoneMinutes(c.TimeZone)), c.Expected)
        << c.Header << " in " << c.TimeZone;
}

// The February rows pin the leap year rule: two hours after 23:00 on the 28th is the 29th in 2024
// but 1 March in 2023. Year "00" must be read as 2000, which has a 29th, while 2100 has none
// although it divides by 4.
TEST(FidoDateText, CarriesIntoDayMonthAndYear) {
  const DateCase cases[] = {
      {"+0300", "Thu, 05 Jan 95 23:10:00 -0500", "06 Jan 95  07:10:00"},
      {"0", "Thu, 05 Jan 95 01:10:00 +0300", "04 Jan 95  22:10:00"},
      {"+0100", "Fri, 31 Dec 2027 23:30:00 +0000", "01 Jan 28  00:30:00"},
      {"0", "Sat, 01 Jan 2028 00:30:00 +0100", "31 Dec 27  23:30:00"},
      {"+0200", "Wed, 28 Feb 2024 23:00:00 +0000", "29 Feb 24  01:00:00"},
      {"+0200", "Tue, 28 Feb 2023 23:00:00 +0000", "01 Mar 23  01:00:00"},
      {"+0100", "Mon, 28 Feb 00 23:00:00 +0000", "29 Feb 00  00:00:00"},
      {"+0100", "Sun, 28 Feb 2100 23:00:00 +0000", "01 Mar 00  00:00:00"},
      {"0", "Tue, 01 Mar 2022 00:30:00 +0100", "28 Feb 22  23:30:00"},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(FidoDateText(c.Header, TimeZoneMinutes(c.TimeZone)), c.Expected)
        << c.Header << " in " << c.TimeZone;
}

// Minutes of an offset count on both sides: 12:00 at +0530 is 330 minutes earlier in a gate at 0,
// so 06:30, and a gate at -0130 turns 12:00 universal time into 10:30. A numeric zone needs four
// digits with minutes below 60, so "+3" and "+0360" are unknown zones and move nothing; they do
// not make the header invalid.
TEST(FidoDateText, ZonesWithMinutesAndNames) {
  const DateCase cases[] = {
      {"0", "Thu, 05 Jan 1995 12:00:00 +0530", "05 Jan 95  06:30:00"},
      {"-0130", "Thu, 05 Jan 1995 12:00:00 +0000", "05 Jan 95  10:30:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 GMT", "05 Jan 95  15:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 ut", "05 Jan 95  15:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 Z", "05 Jan 95  15:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 EST", "05 Jan 95  17:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 EDT", "05 Jan 95  16:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 CST", "05 Jan 95  18:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 MDT", "05 Jan 95  18:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 PST", "05 Jan 95  20:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 PDT", "05 Jan 95  19:00:00"},
      // A zone the gateway cannot place leaves the time as written.
      {"+0300", "Thu, 05 Jan 1995 12:00:00 MSK", "05 Jan 95  12:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 +3", "05 Jan 95  12:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 +0360", "05 Jan 95  12:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00", "05 Jan 95  12:00:00"},
      // A TIMEZONE that is not wholly a number counts as 0.
      {"+03 00", "Thu, 05 Jan 1995 12:00:00 +0100", "05 Jan 95  11:00:00"},
      {"", "Thu, 05 Jan 1995 12:00:00 +0100", "05 Jan 95  11:00:00"},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(FidoDateText(c.Header, TimeZoneMinutes(c.TimeZone)), c.Expected)
        << c.Header << " in " << c.TimeZone;
}

TEST(FidoDateText, HeadersOutsideTheFixedLayout) {
  const DateCase cases[] = {
      {"+0300", "5 Jan 1995 12:00:00 +0300", "05 Jan 95  12:00:00"},
      {"+0300", "Thu,  5  Jan  1995  12:00  +0300", "05 Jan 95  12:00:00"},
      {"+0300", "Thu,5 Jan 1995 12:00:00 +0300", "05 Jan 95  12:00:00"},
      {"+0300", "\tThursday, 05 JAN 1995 9:05:01 +0300", "05 Jan 95  09:05:01"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 +0200 (EET)", "05 Jan 95  13:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00+0100", "05 Jan 95  14:00:00"},
      {"+0300", "Thu, 05 Jan 095 12:00:00 +0300", "05 Jan 95  12:00:00"},
      {"+0300", "Thu, 05 Jan 49 12:00:00 +0300", "05 Jan 49  12:00:00"},
      {"+0300", "Thu, 31 Dec 1999 23:59:60 +0300", "31 Dec 99  23:59:59"},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(FidoDateText(c.Header, TimeZoneMinutes(c.TimeZone)), c.Expected) << c.Header;
}

// One bad part rejects the whole header; nothing is clamped or carried, so 29 Feb 2023 does not
// become 1 March. Digit counts matter too: minutes need two digits, a day at most two, and a year
// of one or five digits is refused.
TEST(FidoDateText, NoDateGivesAnEmptyText) {
  const char* headers[] = {
      "",
      "yesterday",
      "Thu, 05 Jan 1995",
      "Thu, 05 Foo 1995 12:00:00 +0000",
      "Thu, 32 Jan 1995 12:00:00 +0000",
      "Thu, 29 Feb 2023 12:00:00 +0000",
      "Thu, 00 Jan 1995 12:00:00 +0000",
      "Thu, 05 Jan 1995 24:00:00 +0000",
      "Thu, 05 Jan 1995 12:60:00 +0000",
      "Thu, 05 Jan 1995 12:0:00 +0000",
      "Thu, 05 Jan 1995 12 +0000",
      "Thu, 05 Jan 5 12:00:00 +0000",
      "Thu, 05 Jan 19955 12:00:00 +0000",
      "Jan 05 1995 12:00:00",
      "Thu, 005 Jan 1995 12:00:00 +0000",
      "\x01\xff,,,::::",
  };
  for (const char* header : headers)
    EXPECT_EQ(FidoDateText(header, TimeZoneMinutes("+0300")), "") << header;
}

bool SameDate(const std::optional<HeaderDate>& a, const std::optional<HeaderDate>& b) {
  if (!a || !b) return !a && !b;
  return a->Year == b->Year && a->Month == b->Month && a->Day == b->Day && a->Hour == b->Hour &&
         a->Minute == b->Minute && a->Second == b->Second && a->ZoneMinutes == b->ZoneMinutes;
}

// ParseMailDate reads the common layout by its positions: it must agree with
// the word parser on that layout, on every text one byte away from it, and
// on texts cut short or running on.
TEST(ParseMailDate, QuickLayoutAgreesWithTheWordParser) {
  // Besides plain dates these hold a leap second, days that do not exist, hour 24, zone minutes of
  // 60 and text after the zone. The GMT sample is padded to 31 bytes, the length of the quick
  // layout, so length alone cannot tell it apart.
  const std::string samples[] = {
      "Tue, 22 Dec 2026 10:00:00 +0300",    "sat, 29 feb 2024 23:59:60 -1259",
      "MON, 01 JAN 0000 00:00:00 +0000",    "Wed, 31 Apr 2026 10:00:00 +0300",
      "Thu, 29 Feb 2100 10:00:00 +0300",    "Fri, 05 Jan 1995 12:00:00 +0360",
      "Fri, 05 Jan 1995 24:00:00 +0100",    "Fri, 05 Jan 1995 12:00:00 +0100 (CET)",
      "Fri, 05 Jan 1995 12:00:00 +0100\tx", "Fri, 05 Jan 1995 12:00:00 +01000",
      "Fri, 05 Jan 1995 12:00:00 GMT  ",    "Fri, 00 Jan 1995 12:00:00 +0100",
  };
  // Holds the lowest and highest digit, the signs and separators of the layout, letters, control
  // bytes and a high byte. NUL is added separately because it would end the literal.
  const std::string bytes = std::string("09+-: \t,aZ(\x01\xff") + '\0';
  int compared = 0;
  for (const std::string& sample : samples) {
    // Cutting to 30 bytes takes the last zone digit off a 31-byte sample; the other two texts run
    // on past the end.
    std::vector<std::string> texts = {sample, sample.substr(0, 30), sample + ",", sample + "x"};
    for (std::size_t i = 0; i < sample.size(); ++i) {
      for (char b : bytes) {
        std::string text = sample;
        // Just one byte differs from the sample, so a position the quick reader fails to check
        // shows up as a disagreement.
        text[i] = b;
        texts.push_back(text);
      }
    }
    for (const std::string& text : texts) {
      const common::ShortString header(text);
      EXPECT_TRUE(SameDate(ParseMailDate(header), ParseMailDateWords(header))) << text;
      ++compared;
    }
  }
  // Guards against loops that compare nothing: a single 31-byte sample already gives 4 + 31 * 14 =
  // 438 texts.
  EXPECT_GT(compared, 1000);
}

// The sign covers the minutes as well: -0130 is -(60 + 30) = -90, not -60 + 30. Blanks around the
// number are ignored and a missing sign means plus.
TEST(TimeZoneMinutes, SignedHoursAndMinutes) {
  EXPECT_EQ(TimeZoneMinutes("+0300"), 180);
  EXPECT_EQ(TimeZoneMinutes("-0130"), -90);
  EXPECT_EQ(TimeZoneMinutes(" 0545 "), 345);
  EXPECT_EQ(TimeZoneMinutes("GMT"), 0);
  EXPECT_EQ(TimeZoneMinutes(""), 0);
}

// Shifts that stay inside the day and those that leave it, on both sides.
TEST(AdjustDateHour, MovesAcrossTheEdgesOfTheDay) {
  struct Case {
    int Minutes;
    int Day, Hour, Minute;
  };
  const Case cases[] = {
      {0, 15, 12, 30},    {689, 15, 23, 59},   {690, 16, 0, 0},        {-750, 15, 0, 0},
      {-751, 14, 23, 59}, {-1440, 14, 12, 30}, {1440 * 20, 4, 12, 30},
  };
  for (const Case& c : cases) {
    HeaderDate date = *ParseMailDate("Sun, 15 Mar 2026 12:30:00 +0000");
    AdjustDateHour(&date, c.Minutes);
    EXPECT_EQ(date.Day, c.Day) << c.Minutes;
    EXPECT_EQ(date.Hour, c.Hour) << c.Minutes;
    EXPECT_EQ(date.Minute, c.Minute) << c.Minutes;
    EXPECT_EQ(date.Month, c.Minutes == 1440 * 20 ? 4 : 3) << c.Minutes;
  }
}

TEST(AdjustDateHour, HugeShiftsStayInRange) {
  HeaderDate date = *ParseMailDate("01 Jan 1995 00:00:00 +0000");
  AdjustDateHour(&date, 2000000000);
  EXPECT_GE(date.Month, 1);
  EXPECT_LE(date.Month, 12);
  EXPECT_GE(date.Hour, 0);
  EXPECT_LE(date.Hour, 23);
  // Back again gives the date it started from.
  AdjustDateHour(&date, -2000000000);
  EXPECT_EQ(date.Year, 1995);
  EXPECT_EQ(date.Month, 1);
  EXPECT_EQ(date.Day, 1);
  EXPECT_EQ(date.Hour, 0);
}

}  // namespace
}  // namespace zelta

namespace zelta {
namespace {

// With the gate at +0300 MSK moves nothing, just as an unknown zone would; the MSK row of
// Iso8601Dates, where the gate is at 0, tells the two apart. JST is nine hours ahead, so 12:00
// becomes 03:00.
TEST(FidoDateText, ZoneNamesBeyondTheUsSet) {
  const DateCase cases[] = {
      {"+0300", "Thu, 05 Jan 1995 12:00:00 UTC", "05 Jan 95  15:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 WET", "05 Jan 95  15:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 WEST", "05 Jan 95  14:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 BST", "05 Jan 95  14:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 CET", "05 Jan 95  14:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 cest", "05 Jan 95  13:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 MET", "05 Jan 95  14:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 MEST", "05 Jan 95  13:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 EET", "05 Jan 95  13:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 EEST", "05 Jan 95  12:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 MSK", "05 Jan 95  12:00:00"},
      {"+0300", "Thu, 05 Jan 1995 12:00:00 MSD", "05 Jan 95  11:00:00"},
      {"0", "Thu, 05 Jan 1995 12:00:00 JST", "05 Jan 95  03:00:00"},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(FidoDateText(c.Header, TimeZoneMinutes(c.TimeZone)), c.Expected)
        << c.Header << " in " << c.TimeZone;
}

// An offset of hours alone is valid here, unlike "+3" in a mail header: 23:30-01 is 00:30
// universal time, on the first day of the next year. A date without a time counts as midnight, a
// fraction of a second is dropped, and an impossible date or time still gives an empty text.
TEST(FidoDateText, Iso8601Dates) {
  const DateCase cases[] = {
      {"+0300", "2026-12-22T10:00:00Z", "22 Dec 26  13:00:00"},
      {"+0300", "2026-12-22T10:00:00+03:00", "22 Dec 26  10:00:00"},
      {"+0300", "2026-12-22 10:00:00.125 +0100", "22 Dec 26  12:00:00"},
      {"0", "2026-12-31T23:30-01", "01 Jan 27  00:30:00"},
      {"0", "2026-12-22T10:00:00", "22 Dec 26  10:00:00"},
      {"0", "2026-12-22", "22 Dec 26  00:00:00"},
      {"0", "  2024-02-29t01:02:03 MSK", "28 Feb 24  22:02:03"},
      {"0", "2023-02-29T01:02:03Z", ""},
      {"0", "2026-13-01T00:00:00Z", ""},
      {"0", "2026-12-22X10:00", ""},
      {"0", "2026-12-22T25:00", ""},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(FidoDateText(c.Header, TimeZoneMinutes(c.TimeZone)), c.Expected)
        << c.Header << " in " << c.TimeZone;
}

common::CalendarTime FixedNow() {
  common::CalendarTime now;
  now.Year = 2026;
  now.Month = 12;
  now.Day = 24;
  now.Hour = 23;
  now.Minute = 59;
  now.Second = 58;
  return now;
}

// Only the header's time is moved, 12:00 to 15:00; an envelope's time stays as written even when
// it names +0100. An envelope with an impossible day, such as 29 Feb 2025, or without a year falls
// through to now().
TEST(MessageDateText, HeaderThenEnvelopeThenNowAndNeverEmpty) {
  const struct {
    const char* Header;
    const char* Envelope;
    const char* Expected;
  } cases[] = {
      {"Thu, 05 Jan 1995 12:00:00 +0000", "a@b Tue Dec 22 10:00:00 2026", "05 Jan 95  15:00:00"},
      {"", "a@b Tue Dec 22 10:00:00 2026", "22 Dec 26  10:00:00"},
      {"someday", "a@b Tue Dec  2 10:00:00 2026", "02 Dec 26  10:00:00"},
      {"", "a@b Dec 22 10:00 2026", "22 Dec 26  10:00:00"},
      {"", "a@b Tue Dec 22 10:00:00 +0100 2026", "22 Dec 26  10:00:00"},
      {"", "MAILER-DAEMON Fri Feb 29 00:00:00 2024", "29 Feb 24  00:00:00"},
      {"", "a@b Sat Feb 29 00:00:00 2025", "24 Dec 26  23:59:58"},
      {"", "a@b Tue Dec 22 10:00:00", "24 Dec 26  23:59:58"},
      {"", "a@b", "24 Dec 26  23:59:58"},
      {"", "", "24 Dec 26  23:59:58"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageDateText(c.Header, c.Envelope, TimeZoneMinutes("+0300"), &FixedNow),
              c.Expected)
        << c.Header << " / " << c.Envelope;
}

TEST(MailZoneMinutesTest, NamesAndOffsetsTheImportReads) {
  const struct {
    const char* name;
    std::optional<int> minutes;
  } cases[] = {
      {"MSK", 180},          {"msk", 180},           {"UTC", 0},
      {"EST", -300},         {"+0530", 330},         {"-0130", -90},
      {"XYZ", std::nullopt}, {"", std::nullopt},     {"MSK MSD", std::nullopt},
      {"+03", std::nullopt}, {"0300", std::nullopt}, {"+0360", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MailZoneMinutes(c.name), c.minutes) << c.name;
}

TEST(MailZoneMinutesTest, OffsetsAreWrittenAsDateHeadersWriteThem) {
  const struct {
    int minutes;
    const char* text;
  } cases[] = {{180, "+0300"}, {0, "+0000"}, {-90, "-0130"}, {-300, "-0500"}, {765, "+1245"}};
  for (const auto& c : cases) EXPECT_EQ(ZoneOffsetText(c.minutes), c.text) << c.minutes;
}

}  // namespace
}  // namespace zelta
