#include "common/calendar.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"

namespace common {
namespace {

TEST(CivilDaysTest, CountsFrom1970) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(1600, 2, 29), -135081);
}

TEST(CivilDaysTest, RoundTripsAcrossLeapDaysAndEras) {
  for (std::int64_t days = -800000; days <= 800000; days += 97) {
    CalendarTime date = CivilFromDays(days);
    ASSERT_GE(date.Month, 1);
    ASSERT_LE(date.Month, 12);
    ASSERT_GE(date.Day, 1);
    ASSERT_LE(date.Day, DaysInMonth(date.Month, date.Year));
    ASSERT_EQ(DaysFromCivil(date.Year, date.Month, date.Day), days) << days;
  }
  CalendarTime leap = CivilFromDays(DaysFromCivil(2024, 2, 29));
  EXPECT_EQ(leap.Year, 2024);
  EXPECT_EQ(leap.Month, 2);
  EXPECT_EQ(leap.Day, 29);
}

TEST(CivilDaysTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2026));
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(12, 2026), 31);
}

TEST(CalendarNamesTest, DayAndMonthNamesInAnyCase) {
  EXPECT_TRUE(IsDayName("Mon"));
  EXPECT_TRUE(IsDayName("sUN"));
  EXPECT_FALSE(IsDayName("Monday"));
  EXPECT_FALSE(IsDayName("Mo"));
  EXPECT_FALSE(IsDayName(""));
  EXPECT_EQ(MonthNumber("Jan"), 1);
  EXPECT_EQ(MonthNumber("dec"), 12);
  EXPECT_EQ(MonthNumber("DEC"), 12);
  EXPECT_EQ(MonthNumber("Decem"), 0);
  EXPECT_EQ(MonthNumber(""), 0);
}

// Every three-byte word of letters near the names' and bytes that fold
// nothing, against the names compared one by one as the text says.
TEST(CalendarNamesTest, NamesAsTheirLettersInAnyCase) {
  constexpr char kBytes[] = "ADFJMNOSTWadejnopstuvy@[`{\x00\xc1\xe1 ";
  const std::string_view bytes(kBytes, sizeof kBytes - 1);
  for (char a : bytes) {
    for (char b : bytes) {
      for (char c : bytes) {
        const std::string word{a, b, c};
        bool day = false;
        for (std::string_view name : kDayNames)
          day = day || platform::EqualIgnoringAsciiCase(name, word);
        int month = 0;
        for (int m = 12; m >= 1; --m)
          if (platform::EqualIgnoringAsciiCase(kMonthNames[m], word)) month = m;
        ASSERT_EQ(IsDayName(word), day) << word;
        ASSERT_EQ(MonthNumber(word), month) << word;
      }
    }
  }
}

TEST(CalendarYearsTest, TwoDigitRules) {
  struct Case {
    int Year;
    std::size_t Digits;
    int Fido;  // FidoFullYear, two digits only
    int Mail;
  };
  const Case cases[] = {
      {0, 2, 2000, 2000},  {49, 2, 2049, 2049}, {50, 2, 2050, 1950},
      {79, 2, 2079, 1979}, {80, 2, 1980, 1980}, {99, 2, 1999, 1999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FidoFullYear(c.Year), c.Fido) << c.Year;
    EXPECT_EQ(MailFullYear(c.Year, c.Digits), c.Mail) << c.Year;
  }
  EXPECT_EQ(MailFullYear(103, 3), 2003);
  EXPECT_EQ(MailFullYear(1995, 4), 1995);
  EXPECT_EQ(FidoFullYear(-1), 1899);
  EXPECT_EQ(TwoDigitYear(2026), 26);
  EXPECT_EQ(TwoDigitYear(1900), 0);
  EXPECT_EQ(TwoDigitYear(-1), 99);
}

TEST(CalendarTimeTest, RealTimes) {
  EXPECT_TRUE(IsRealTime({2024, 2, 29, 23, 59, 59}));
  EXPECT_FALSE(IsRealTime({2023, 2, 29, 0, 0, 0}));
  EXPECT_FALSE(IsRealTime({2024, 13, 1, 0, 0, 0}));
  EXPECT_FALSE(IsRealTime({2024, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(IsRealTime({2024, 1, 1, 24, 0, 0}));
  EXPECT_FALSE(IsRealTime({2024, 1, 1, 0, 60, 0}));
  EXPECT_FALSE(IsRealTime({2024, 1, 1, 0, 0, -1}));
  const CalendarTime t = CalendarTimeOf({2026, 12, 31, 4, 20, 53, 7, 99});
  EXPECT_EQ(t.Year, 2026);
  EXPECT_EQ(t.Day, 31);
  EXPECT_EQ(t.Hour, 20);
  EXPECT_EQ(t.Second, 7);
}

TEST(DayOfWeekTest, KnownDates) {
  const struct {
    int day, month, year, weekday;
  } cases[] = {
      {1, 3, 1900, 4},  {5, 7, 1995, 3},   {29, 2, 2000, 2},  {1, 1, 2000, 6},
      {28, 2, 1900, 3}, {31, 12, 1999, 5}, {21, 12, 2026, 1}, {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayOfWeek(static_cast<std::int16_t>(c.day), static_cast<std::int16_t>(c.month),
                        static_cast<std::int16_t>(c.year)),
              c.weekday)
        << c.day << "." << c.month << "." << c.year;
  }
}

TEST(DayOfWeekTest, OddInputsStayInRange) {
  for (int day : {-32768, -100, 0, 99, 32767})
    for (int month : {-32768, -1, 0, 13, 32767})
      for (int year : {-32768, 0, 99, 32767}) {
        int w = DayOfWeek(static_cast<std::int16_t>(day), static_cast<std::int16_t>(month),
                          static_cast<std::int16_t>(year));
        EXPECT_GE(w, 0);
        EXPECT_LE(w, 6);
      }
}

TEST(WeekdayOfFidoDateTest, Dates) {
  const struct {
    const char* date;
    const char* day;
  } cases[] = {
      {"21 Dec 26  10:00:00", "Mon"},                        // 2026, not 1926
      {"01 dec 95  00:00:00", "Fri"}, {"01 DEC 79", "Fri"},  // 2079
      {"01 Jan 80", "Tue"},                                  // 1980
      {"31 Dec 99", "Fri"},           {"01 Jan 00", "Sat"}, {" 5 Jul 95", "Wed"},
      {"05 Xyz 95", "Tue"},  // an unknown month is December: 5 Dec 1995
      {"29 Feb 00", "Tue"},
  };
  for (const auto& c : cases) EXPECT_EQ(WeekdayOfFidoDate(c.date), c.day) << c.date;
}

TEST(WeekdayOfFidoDateTest, GarbageStillGivesADayName) {
  // "ab" reads as day 1 (the failure position); "" as a year of position 1.
  EXPECT_EQ(WeekdayOfFidoDate("ab Mar 26"), WeekdayOfFidoDate("01 Mar 26"));
  EXPECT_EQ(WeekdayOfFidoDate("15 Jun"), WeekdayOfFidoDate("15 Jun 01"));
  for (const char* text :
       {"", "x", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "-9 Jan -9", "99 Feb 99", "$F Jan $F"}) {
    ShortString day = WeekdayOfFidoDate(text);
    bool known = false;
    for (std::string_view name : kDayNames) known = known || day == name;
    EXPECT_TRUE(known) << text;
  }
}

platform::ClockReading At(int year, int month, int day, int weekday, int hour, int minute,
                          int second, int hundredths) {
  platform::ClockReading r;
  r.Year = year;
  r.Month = month;
  r.Day = day;
  r.Weekday = weekday;
  r.Hour = hour;
  r.Minute = minute;
  r.Second = second;
  r.Hundredths = hundredths;
  return r;
}

TEST(TimeStampHexTest, HundredthsSinceDayZero) {
  EXPECT_EQ(TimeStampHexAt(At(2026, 12, 1, 2, 0, 0, 0, 0)), "0083D600");
  EXPECT_EQ(TimeStampHexAt(At(2026, 12, 10, 4, 12, 34, 56, 78)), "056B7A0E");
  EXPECT_EQ(TimeStampHexAt(At(2026, 12, 31, 4, 23, 59, 59, 99)), "107ABFFF");
}

TEST(TimeStampHexTest, FromTheClock) {
  ShortString stamp = TimeStampHex();
  ASSERT_EQ(stamp.size(), 8u);
  std::int32_t value = 0;
  ASSERT_TRUE(ParseLong("$" + stamp, &value));
  EXPECT_GE(value, 0x0083D600);
  EXPECT_LE(value, 0x107ABFFF);
}

TEST(TodayMessageDateTest, Format) {
  EXPECT_EQ(TodayMessageDateAt(At(1995, 7, 5, 3, 17, 1, 2, 3)), "Wed,  5 Jul 95 10:00:00");
  EXPECT_EQ(TodayMessageDateAt(At(2000, 1, 1, 6, 0, 0, 0, 0)), "Sat,  1 Jan 00 10:00:00");
  EXPECT_EQ(TodayMessageDateAt(At(2005, 12, 31, 6, 0, 0, 0, 0)), "Sat, 31 Dec 05 10:00:00");
  EXPECT_EQ(TodayMessageDate().size(), 23u);
}

}  // namespace
}  // namespace common
