#include "gateway/packets/serial_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "platform/file_io.h"
#include "platform/state_file.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ReadBytes;
using test_support::TestFolder;

// The reason of a failed open, for tests that expect none.
int ignored = 0;
using test_support::WriteBytes;

TEST(StoredSerialTest, SixteenHexDigitsAndALineEnd) {
  EXPECT_EQ(EncodeStoredSerial(0), "0000000000000000\n");
  EXPECT_EQ(EncodeStoredSerial(0x123456789abcdef0u), "123456789abcdef0\n");
  EXPECT_EQ(DecodeStoredSerial("123456789abcdef0\n"), 0x123456789abcdef0u);
  // Among these are a missing line end, capital digits, a letter past f, one digit too many and a
  // leading space: the form is exact, with no trimming or case folding.
  for (std::string damaged : {"", "\n", "123\n", "123456789abcdef0", "123456789ABCDEF0\n",
                              "123456789abcdefg\n", "0123456789abcdef0\n", " 23456789abcdef0\n"})
    EXPECT_EQ(DecodeStoredSerial(damaged), std::nullopt) << damaged;
}

TEST(FirstSerialTest, PastTheStoredOneAndNeverBehindTheClock) {
  struct Case {
    std::optional<std::uint64_t> stored;
    std::uint64_t clock;
    std::uint64_t first;
  };
  const Case cases[] = {
      {std::nullopt, 5000, 5000}, {100, 5000, 5000},    {5000, 5000, 5001},
      {9000, 5000, 9001},         {UINT64_MAX, 77, 77},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstSerial(c.stored, c.clock), c.first);
}

TEST(SerialStoreTest, EachBlockEndIsStoredBeforeItsSerialsAreUsed) {
  TestFolder tmp;
  const std::string name = tmp / "zelta.seq";
  SerialStore store;
  ASSERT_TRUE(store.Open(common::ShortString(name), 1000, &ignored));
  EXPECT_EQ(ReadBytes(name), EncodeStoredSerial(1000 + kFirstBlock - 1));
  for (std::uint64_t i = 0; i < kFirstBlock; ++i) EXPECT_EQ(store.Take(), 1000 + i);
  EXPECT_EQ(ReadBytes(name), EncodeStoredSerial(1000 + kFirstBlock - 1));
  EXPECT_EQ(store.Take(), 1000 + kFirstBlock);  // the next block, twice as long
  EXPECT_EQ(ReadBytes(name), EncodeStoredSerial(1000 + 3 * kFirstBlock - 1));
}

// A run that ends at any point (a kill -9 included) leaves a stored serial
// at least as high as every serial it gave, so the next run repeats none.
TEST(SerialStoreTest, RunsNeverRepeatASerialWhateverTheClockSays) {
  TestFolder tmp;
  const std::string name = tmp / "zelta.seq";
  std::set<std::uint64_t> seen;
  const std::uint64_t clocks[] = {5000, 5000, 4000, 100000, 10};
  int taken = 0;
  for (std::uint64_t clock : clocks) {
    SerialStore store;
    ASSERT_TRUE(store.Open(common::ShortString(name), clock, &ignored));
    for (int i = 0; i < 100 + taken; ++i) {
      std::optional<std::uint64_t> serial = store.Take();
      ASSERT_TRUE(serial);
      EXPECT_GE(*serial, clock);
      EXPECT_TRUE(seen.insert(*serial).second) << *serial;
    }
    taken += 37;
    EXPECT_LE(store.Last(), *DecodeStoredSerial(ReadBytes(name)));
  }
}

TEST(SerialStoreTest, ACutOrDamagedFileStartsFromTheClock) {
  TestFolder tmp;
  const std::string name = tmp / "zelta.seq";
  for (std::string damaged : {"", "00000000", "not a serial\n", "000000000000000g\n"}) {
    WriteBytes(name, damaged);
    SerialStore store;
    ASSERT_TRUE(store.Open(common::ShortString(name), 42, &ignored)) << damaged;
    EXPECT_EQ(store.Take(), 42u);
  }
}

TEST(SerialStoreTest, SerialsUsedUpAreNoSystemFailure) {
  TestFolder tmp;
  const std::string name = tmp / "zelta.seq";
  // The next block would run past the largest serial.
  WriteBytes(name, "fffffffffffffffd\n");
  SerialStore store;
  int dos_error = -1;
  EXPECT_FALSE(store.Open(common::ShortString(name), 1, &dos_error));
  EXPECT_EQ(dos_error, 0);
  EXPECT_EQ(ReadBytes(name), "fffffffffffffffd\n");
}

TEST(SerialStoreTest, AFileOfAnotherKindIsNeverWritten) {
  TestFolder tmp;
  const std::string name = tmp / "ZELTA.CFG";
  const std::string config = "GATE gate.example.org 2:5020/1234.0 Zelta_Gate\n";
  WriteBytes(name, config);
  SerialStore store;
  int dos_error = -1;
  EXPECT_FALSE(store.Open(common::ShortString(name), 1, &dos_error));
  EXPECT_EQ(dos_error, 0);  // not ours, no system failure
  EXPECT_TRUE(store.IsLocked());
  EXPECT_EQ(store.Take(), std::nullopt);
  store.Close();
  EXPECT_EQ(ReadBytes(name), config);
}

TEST(SerialStoreTest, OpenFailsWhereNoFileCanBeMade) {
  TestFolder tmp;
  SerialStore store;
  int dos_error = 0;
  EXPECT_FALSE(store.Open(common::ShortString(tmp / "missing/zelta.seq"), 1, &dos_error));
  EXPECT_EQ(dos_error, platform::kDosFileNotFound);
  EXPECT_FALSE(store.IsLocked());
  EXPECT_EQ(store.Take(), std::nullopt);
  mkdir((tmp / "folder").c_str(), 0755);
  EXPECT_FALSE(store.Open(common::ShortString(tmp / "folder"), 1, &dos_error));
  EXPECT_EQ(dos_error, platform::kDosAccessDenied);
}

TEST(SerialStoreTest, HoldsTheLockUntilClosed) {
  TestFolder tmp;
  const std::string name = tmp / "zelta.seq";
  SerialStore store;
  ASSERT_TRUE(store.Open(common::ShortString(name), 1, &ignored));
  int dos_error = 0;
  int other = platform::OpenStateFile(name, &dos_error);
  ASSERT_GE(other, 0);
  EXPECT_LT(platform::TryLockFile(name, &dos_error), 0);
  store.Close();
  int again = platform::TryLockFile(name, &dos_error);
  EXPECT_GE(again, 0);
  platform::UnlockFile(again);
  platform::CloseFile(other, &dos_error);
}

}  // namespace
}  // namespace zelta
