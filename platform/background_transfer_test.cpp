#include "platform/background_transfer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include "tests/support/temp_folder.h"


namespace platform {
namespace {

TEST(BackgroundTransfer, WritesInOrderAndReadsBack) {
  test_support::TestFolder dir;
  const std::string path = dir / "data";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string first(300000, 'a'), second = "tail";
  BackgroundTransfer transfer;
  int dos_error = 0;
  EXPECT_EQ(transfer.Wait(&dos_error), 0);  // nothing started
  transfer.StartWrite(fd, first.data(), first.size());
  EXPECT_TRUE(transfer.Busy());
  // A second start waits for the first, so the bytes follow each other.
  transfer.StartWrite(fd, second.data(), second.size());
  EXPECT_EQ(transfer.Wait(&dos_error), static_cast<long>(second.size()));
  EXPECT_FALSE(transfer.Busy());

  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  std::string got(first.size() + 100, '\0');
  transfer.StartRead(fd, got.data(), got.size());
  EXPECT_EQ(transfer.Wait(&dos_error), static_cast<long>(first.size() + second.size()));
  got.resize(first.size() + second.size());
  EXPECT_EQ(got, first + second);
  transfer.StartRead(fd, got.data(), got.size());
  EXPECT_EQ(transfer.Wait(&dos_error), 0);  // at the end
  close(fd);
}

TEST(BackgroundTransfer, AFailureGivesTheDosError) {
  test_support::TestFolder dir;
  const std::string path = dir / "data";
  int fd = open(path.c_str(), O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  BackgroundTransfer transfer;
  int dos_error = 0;
  transfer.StartWrite(fd, "x", 1);
  EXPECT_EQ(transfer.Wait(&dos_error), -1);
  EXPECT_EQ(dos_error, EBADF);
  close(fd);
}

}  // namespace
}  // namespace platform
