#include "gateway/packets/message_serial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "common/cp866.h"
#include "gateway/packets/serial_store.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using common::operator""_cp866;

TEST(SerialUnitsTest, CountsThirtySecondsOfTheCalendar) {
  struct Case {
    platform::ClockReading now;
    std::uint64_t units;
  };
  const Case cases[] = {
      {{1970, 1, 1, 4, 0, 0, 0, 0}, 0},
      {{1970, 1, 2, 5, 0, 0, 0, 99}, 2764831},  // 99 hundredths are 31 units
      {{2000, 2, 29, 2, 23, 59, 59, 50}, 30459801584},
      {{2000, 3, 1, 3, 0, 0, 0, 0}, 30459801600},
      {{2026, 12, 22, 2, 10, 0, 0, 0}, 57533875200},
      {{2100, 3, 1, 1, 0, 0, 0, 3}, 131441356800},  // 2100 is no leap year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialUnits(c.now), c.units) << c.now.Year << "-" << c.now.Month << "-" << c.now.Day;
  }
}

TEST(SerialCounterTest, HandsOutEachUnitAfterTheSeedOnceUpToTheClock) {
  SerialCounter counter;
  counter.Seed(1000);
  EXPECT_EQ(counter.Take(1000), std::nullopt);  // the seed's unit may be an earlier run's
  EXPECT_EQ(counter.Take(1003), 1001u);
  EXPECT_EQ(counter.Take(1003), 1002u);
  EXPECT_EQ(counter.Take(1003), 1003u);
  EXPECT_EQ(counter.Take(1003), std::nullopt);
  EXPECT_EQ(counter.Take(1004), 1004u);
}

// TakeRead hands out the units up to the latest reading and no further.
TEST(SerialCounterTest, TakeReadStopsAtTheLatestReading) {
  SerialCounter counter;
  EXPECT_EQ(counter.TakeRead(), std::nullopt);  // not seeded: no reading yet
  counter.Seed(1000);
  EXPECT_EQ(counter.TakeRead(), std::nullopt);
  EXPECT_EQ(counter.Take(1003), 1001u);
  EXPECT_EQ(counter.TakeRead(), 1002u);
  EXPECT_EQ(counter.TakeRead(), 1003u);
  EXPECT_EQ(counter.TakeRead(), std::nullopt);
  EXPECT_EQ(counter.Take(1003), std::nullopt);
  // A clock set back gives no new units to TakeRead.
  EXPECT_EQ(counter.Take(10), 1004u);
  EXPECT_EQ(counter.TakeRead(), std::nullopt);
  EXPECT_EQ(counter.Take(1010), 1005u);
  EXPECT_EQ(counter.TakeRead(), 1006u);
}

TEST(SerialCounterTest, AClockSetBackDoesNotStopTheRun) {
  SerialCounter counter;
  counter.Seed(5000);
  EXPECT_EQ(counter.Take(5002), 5001u);
  EXPECT_EQ(counter.Take(10), 5002u);
  EXPECT_EQ(counter.Take(10), 5003u);
}

TEST(SerialCounterTest, FirstTakeWithoutSeedWaitsForTheNextUnit) {
  SerialCounter counter;
  EXPECT_EQ(counter.Take(77), std::nullopt);
  EXPECT_EQ(counter.Take(78), 78u);
}

// Runs one after another, each taking serials in bursts faster than the
// clock: no serial may come twice.
TEST(SerialCounterTest, RunsInARowNeverRepeat) {
  std::set<std::uint64_t> seen;
  std::uint64_t clock = 100000;
  for (int run = 0; run < 20; ++run) {
    SerialCounter counter;
    counter.Seed(clock);
    for (int message = 0; message < 50 + run * 7; ++message) {
      std::optional<std::uint64_t> serial;
      if (message % 2 == 0) serial = counter.TakeRead();
      // Waiting moves the clock, at times by more than one unit.
      while (!serial && !(serial = counter.Take(clock))) clock += 1 + message % 3;
      ASSERT_TRUE(seen.insert(*serial).second) << "run " << run << " repeats " << *serial;
      ASSERT_LE(*serial, clock);
    }
    clock += static_cast<std::uint64_t>(run % 3);  // the next run may start in the same unit
  }
}

TEST(MessageSerialTest, EightHexDigitsStrictlyRising) {
  SeedMessageSerial();
  std::string previous = NextMessageSerial().str();
  for (int i = 0; i < 8; ++i) {
    std::string serial = NextMessageSerial().str();
    ASSERT_EQ(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
    // Rising modulo 2^32: the digits come round every 4.25 years.
    auto step = static_cast<std::uint32_t>(std::stoul(serial, nullptr, 16) -
                                           std::stoul(previous, nullptr, 16));
    EXPECT_GE(step, 1u) << previous << " " << serial;
    EXPECT_LE(step, 1000u) << previous << " " << serial;
    previous = serial;
  }
}

// In a child, since the store is process-wide: the serials come from the
// file, one after another and without the clock, and go on rising from
// past the last one when the file can no longer be written.
TEST(MessageSerialTest, TakenFromTheStoreOnceOpened) {
  test_support::TestFolder tmp;
  const std::string name = tmp / "zelta.seq";
  test_support::WriteBytes(name, EncodeStoredSerial(0x1234567800));
  test_support::ChildResult r = test_support::RunInChild([&] {
    SeedMessageSerial();
    common::Failure failure;
    if (!OpenSerialStore(common::ShortString(name), &failure)) std::_Exit(2);
    for (int i = 0; i < 3; ++i) std::printf("%s ", NextMessageSerial().str().c_str());
    std::fflush(stdout);
  });
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output.substr(r.Output.size() - 27), "34567801 34567802 34567803 ");
  std::optional<std::uint64_t> stored = DecodeStoredSerial(test_support::ReadBytes(name));
  ASSERT_TRUE(stored);
  EXPECT_GE(*stored, 0x1234567803u);
}

TEST(MessageSerialTest, WithoutAStoreTheClockPacesTheSerials) {
  test_support::TestFolder tmp;
  test_support::ChildResult r = test_support::RunInChild([&] {
    SeedMessageSerial();
    common::Failure failure;
    if (OpenSerialStore(common::ShortString(tmp / "missing/zelta.seq"), &failure)) std::_Exit(2);
    if (failure.Message != std::string("Как записать "_cp866) + (tmp / "missing/zelta.seq") +
                               "? (No such file or directory)")
      std::_Exit(3);
    std::string first = NextMessageSerial().str();
    std::string second = NextMessageSerial().str();
    std::printf("%s %s", first.c_str(), second.c_str());
    std::fflush(stdout);
  });
  EXPECT_EQ(r.ExitCode, 0);
  ASSERT_GE(r.Output.size(), 17u);
  std::string serials = r.Output.substr(r.Output.size() - 17);
  EXPECT_LT(std::stoul(serials.substr(0, 8), nullptr, 16),
            std::stoul(serials.substr(9), nullptr, 16))
      << serials;
}

}  // namespace
}  // namespace zelta
