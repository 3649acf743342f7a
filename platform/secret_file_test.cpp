#include "platform/secret_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(ReadSecretFile, OnlyTheOwnersFileIsRead) {
  test_support::TestFolder dir;
  struct Case {
    mode_t mode;
    SecretFileState state;
  } cases[] = {
      {0600, SecretFileState::kRead},    {0400, SecretFileState::kRead},
      {0640, SecretFileState::kTooOpen}, {0620, SecretFileState::kTooOpen},
      {0604, SecretFileState::kTooOpen}, {0602, SecretFileState::kTooOpen},
      {0610, SecretFileState::kRead},
  };
  const std::string path = dir / "pass";
  for (const Case& c : cases) {
    test_support::WriteBytes(path, "word one\r\nsecond line\n");
    chmod(path.c_str(), c.mode);
    std::string secret = "old";
    int dos_error = 0;
    EXPECT_EQ(ReadSecretFile(path, &secret, &dos_error), c.state) << std::oct << c.mode;
    EXPECT_EQ(secret, c.state == SecretFileState::kRead ? "word one" : "") << std::oct << c.mode;
  }
}

TEST(ReadSecretFile, NoSymlinkFifoOrMissingFile) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "real", "pw\n");
  chmod((dir / "real").c_str(), 0600);
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "fifo", "missing"}) {
    std::string secret;
    int dos_error = 0;
    EXPECT_EQ(ReadSecretFile(dir / name, &secret, &dos_error), SecretFileState::kCannotRead)
        << name;
    EXPECT_NE(dos_error, 0) << name;
  }
  std::string secret;
  int dos_error = 0;
  ReadSecretFile(dir / "missing", &secret, &dos_error);
  EXPECT_EQ(dos_error, kDosFileNotFound);
}

}  // namespace
}  // namespace platform
