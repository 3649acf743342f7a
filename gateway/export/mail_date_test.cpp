#include "gateway/export/mail_date.h"

#include <gtest/gtest.h>

#include <string>

namespace zelta {
namespace {

PacketHeader PacketOf(int year, int month0, int day, int hour, int minute, int second) {
  PacketHeader h;
  h.Year = static_cast<std::uint16_t>(year);
  h.Month = static_cast<std::uint16_t>(month0);
  h.Day = static_cast<std::uint16_t>(day);
  h.Hour = static_cast<std::uint16_t>(hour);
  h.Minute = static_cast<std::uint16_t>(minute);
  h.Second = static_cast<std::uint16_t>(second);
  return h;
}

TEST(DateHeaderText, FidoFormsThenPacketThenNow) {
  const PacketHeader good_packet = PacketOf(2024, 1, 29, 23, 59, 58);
  const PacketHeader empty_packet;
  const platform::ClockReading now{2026, 12, 25, 5, 0, 15, 30, 0};
  struct Case {
    const char* text;
    const PacketHeader* packet;
    std::string date;
  };
  const Case cases[] = {
      {"05 Jan 95  12:00:00", &good_packet, "Thu, 05 Jan 1995 12:00:00 +0300"},
      {"24 Dec 26  12:00:00", &good_packet, "Thu, 24 Dec 2026 12:00:00 +0300"},
      {"01 Jan 00  00:00:00", &good_packet, "Sat, 01 Jan 2000 00:00:00 +0300"},
      {"31 Dec 79  23:59:59", &good_packet, "Sun, 31 Dec 2079 23:59:59 +0300"},
      {"01 Jan 80  00:00:00", &good_packet, "Tue, 01 Jan 1980 00:00:00 +0300"},
      {"Thu 24 Dec 26 12:00", &good_packet, "Thu, 24 Dec 2026 12:00:00 +0300"},
      {"Mon  5 Jan 87 02:34", &good_packet, "Mon, 05 Jan 1987 02:34:00 +0300"},
      // Days written wrongly by the writer are recomputed, not trusted.
      {"Fri 24 Dec 26 12:00", &good_packet, "Thu, 24 Dec 2026 12:00:00 +0300"},
      {"29 Feb 24  10:00:00", &good_packet, "Thu, 29 Feb 2024 10:00:00 +0300"},
      {"29 Feb 23  10:00:00", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      {"31 Apr 26  10:00:00", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      // Some editors write the month (and the SEAdog day) in other cases.
      {"05 jan 95  12:00:00", &good_packet, "Thu, 05 Jan 1995 12:00:00 +0300"},
      {"01 dEC 95  12:00:00", &good_packet, "Fri, 01 Dec 1995 12:00:00 +0300"},
      {"THU 24 DEC 26 12:00", &good_packet, "Thu, 24 Dec 2026 12:00:00 +0300"},
      {"05 Jax 95  12:00:00", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      {"05 Jan 95  24:00:00", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      {"05 Jan 1995 12:00:00", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      {"Thu 24 Dec 26 12:00:00", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      {"", &good_packet, "Thu, 29 Feb 2024 23:59:58 +0300"},
      {"garbage", &empty_packet, "Fri, 25 Dec 2026 00:15:30 +0300"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateHeaderText(c.text, *c.packet, now, "+0300"), c.date) << c.text;
}

TEST(MailZone, TzutcThenTimeZoneThenUnknown) {
  struct Case {
    const char* tzutc;
    const char* time_zone;
    const char* zone;
  };
  const Case cases[] = {
      {"0300", "+0100", "+0300"},  {"-0500", "+0100", "-0500"}, {"+0530", "", "+0530"},
      {"0000", "+0100", "+0000"},  {"", "+0100", "+0100"},      {"", "", "-0000"},
      {"300", "+0100", "+0100"},   {"03000", "", "-0000"},      {"2400", "+0100", "+0100"},
      {"0360", "+0100", "+0100"},  {"03:00", "+0100", "+0100"}, {"--300", "", "-0000"},
      {"+-300", "+0100", "+0100"}, {"0a00", "", "-0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(MailZone(c.tzutc, c.time_zone), c.zone) << c.tzutc;
  const platform::ClockReading now{2026, 12, 25, 5, 0, 15, 30, 0};
  EXPECT_EQ(DateHeaderText("05 Jan 95  12:00:00", PacketHeader(), now, MailZone("", "")),
            "Thu, 05 Jan 1995 12:00:00 -0000");
}

TEST(PacketDate, OnlyRealTimes) {
  EXPECT_TRUE(PacketDate(PacketOf(1980, 0, 1, 0, 0, 0)).has_value());
  EXPECT_FALSE(PacketDate(PacketOf(1979, 11, 31, 0, 0, 0)).has_value());
  EXPECT_FALSE(PacketDate(PacketOf(2026, 12, 1, 0, 0, 0)).has_value());
  EXPECT_FALSE(PacketDate(PacketOf(2026, 0, 0, 0, 0, 0)).has_value());
  EXPECT_FALSE(PacketDate(PacketOf(2026, 0, 1, 0, 60, 0)).has_value());
  EXPECT_FALSE(PacketDate(PacketOf(65535, 65535, 65535, 65535, 65535, 65535)).has_value());
}

}  // namespace
}  // namespace zelta
