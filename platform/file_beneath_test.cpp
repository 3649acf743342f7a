#include "platform/file_beneath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::TestFolder;
using test_support::WriteBytes;

TEST(ReadFileBeneath, OnlyRegularFilesBelowTheFolderWithoutLinks) {
  TestFolder tmp;
  mkdir((tmp / "out").c_str(), 0755);
  mkdir((tmp / "out/sub").c_str(), 0755);
  WriteBytes(tmp / "out/ten", "0123456789");
  WriteBytes(tmp / "out/sub/two", "ab");
  WriteBytes(tmp / "out/eleven", "0123456789X");
  WriteBytes(tmp / "secret", "not yours");
  symlink((tmp / "secret").c_str(), (tmp / "out/link").c_str());
  symlink("ten", (tmp / "out/inner_link").c_str());
  symlink((tmp / "out/sub").c_str(), (tmp / "out/folder_link").c_str());
  mkfifo((tmp / "out/fifo").c_str(), 0600);
  const struct {
    const char* relative;
    BeneathOutcome outcome;
    std::string bytes;
  } cases[] = {
      {"ten", BeneathOutcome::kRead, "0123456789"},
      {"./sub//two", BeneathOutcome::kRead, "ab"},
      {"eleven", BeneathOutcome::kTooLarge, ""},
      {"missing", BeneathOutcome::kMissing, ""},
      {"ten/more", BeneathOutcome::kMissing, ""},
      {"nothing/two", BeneathOutcome::kMissing, ""},
      {"link", BeneathOutcome::kLink, ""},
      {"inner_link", BeneathOutcome::kLink, ""},
      {"folder_link/two", BeneathOutcome::kLink, ""},
      {"fifo", BeneathOutcome::kNotRegular, ""},
      {"sub", BeneathOutcome::kNotRegular, ""},
      {"", BeneathOutcome::kNotRegular, ""},
      {"../secret", BeneathOutcome::kOutside, ""},
      {"sub/../../secret", BeneathOutcome::kOutside, ""},
  };
  for (const auto& c : cases) {
    std::string bytes;
    int dos_error = 0;
    EXPECT_EQ(ReadFileBeneath(tmp / "out", c.relative, 10, &bytes, &dos_error), c.outcome)
        << c.relative;
    EXPECT_EQ(bytes, c.bytes) << c.relative;
  }
}

TEST(ReadFileBeneath, AMissingFolderIsAFailureOfItsOwn) {
  TestFolder tmp;
  std::string bytes;
  int dos_error = 0;
  EXPECT_EQ(ReadFileBeneath(tmp / "none", "x", 10, &bytes, &dos_error), BeneathOutcome::kMissing);
  EXPECT_EQ(dos_error, 2);
}

}  // namespace
}  // namespace platform
