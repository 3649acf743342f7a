#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::ListNames;
using test_support::ReadBytes;
using test_support::TestFolder;
using test_support::WriteBytes;

TEST(DosErrorFromErrnoTest, MapsTheHostErrorsThatMessagesPrint) {
  const struct {
    int errno_value;
    int dos_error;
  } cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},      {EACCES, 5},
      {EPERM, 5},  {EISDIR, 5},  {ENOMEM, 8}, {ENOSPC, ENOSPC}, {EIO, EIO},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosErrorFromErrno(c.errno_value), c.dos_error) << c.errno_value;
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((tmp_ / "Sub").c_str(), 0755);
    WriteBytes(tmp_ / "Data.Bin", "0123456789");
  }
  TestFolder tmp_;
};

TEST_F(FileIoTest, OpenFailuresGiveDosErrorNumbers) {
  ASSERT_EQ(mkfifo((tmp_ / "Pipe.pkt").c_str(), 0644), 0);
  const struct {
    std::string name;
    std::uint16_t mode;
    int dos_error;
  } cases[] = {
      {tmp_ / "missing.bin", kOpenRead, 2},
      {tmp_ / "NoFolder/x.bin", kOpenRead, 3},
      {tmp_ / "NoFolder/x.bin", kOpenCreate, 3},
      {tmp_ / "Data.Bin/x.bin", kOpenRead, 3},  // a file on the way
      {tmp_ / "SUB", kOpenRead, 5},
      {tmp_ / "SUB", kOpenReadShared, 5},
      {tmp_ / "SUB", kOpenReadWrite, 5},
      {tmp_ / "SUB", kOpenCreate, 5},
      {tmp_ / "PIPE.PKT", kOpenRead, 5},  // would block for ever
      {tmp_ / "pipe.pkt", kOpenCreate, 5},
      {"/dev/zero", kOpenRead, 5},      // would never end
      {tmp_ / "data.bin", 0x3D03, 12},  // no such access code
      {std::string("bad\0name", 8), kOpenCreate, 2},
      {"", kOpenRead, 2},
  };
  for (const auto& c : cases) {
    int dos_error = 0;
    EXPECT_EQ(OpenFile(c.name, c.mode, &dos_error), -1) << c.name;
    EXPECT_EQ(dos_error, c.dos_error) << c.name;
  }
  EXPECT_EQ(ListNames(tmp_.Path()), (std::vector<std::string>{"Data.Bin", "Pipe.pkt", "Sub"}));
}

TEST_F(FileIoTest, CreateUsesLowerCaseOrTheExistingFile) {
  int dos_error = 0;
  int fd = OpenFile(tmp_.Path() + "\\SUB\\NEW.PKT", kOpenCreate, &dos_error);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(CloseFile(fd, &dos_error));
  fd = OpenFile(tmp_.Path() + "\\DATA.BIN", kOpenCreate, &dos_error);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteFile(fd, "ab", 2, &dos_error), 2);
  EXPECT_TRUE(CloseFile(fd, &dos_error));
  EXPECT_EQ(ListNames(tmp_ / "Sub"), std::vector<std::string>{"new.pkt"});
  EXPECT_EQ(ListNames(tmp_.Path()), (std::vector<std::string>{"Data.Bin", "Sub"}));
  EXPECT_EQ(ReadBytes(tmp_ / "Data.Bin"), "ab");
}

TEST_F(FileIoTest, ReadWriteAndSeek) {
  int dos_error = 0;
  int fd = OpenFile(tmp_ / "DATA.BIN", kOpenReadWrite, &dos_error);
  ASSERT_GE(fd, 0);
  char buffer[16] = {};
  ASSERT_TRUE(SeekFile(fd, 8, &dos_error));
  EXPECT_EQ(ReadFile(fd, buffer, sizeof buffer, &dos_error), 2);  // short only at the end
  EXPECT_EQ(std::string(buffer, 2), "89");
  ASSERT_TRUE(SeekFile(fd, 12, &dos_error));
  EXPECT_EQ(WriteFile(fd, "xy", 2, &dos_error), 2);
  EXPECT_TRUE(CloseFile(fd, &dos_error));
  EXPECT_EQ(ReadBytes(tmp_ / "Data.Bin"), std::string("0123456789\0\0xy", 14));

  fd = OpenFile(tmp_ / "DATA.BIN", kOpenRead, &dos_error);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteFile(fd, "z", 1, &dos_error), -1);
  EXPECT_EQ(dos_error, EBADF);
  EXPECT_TRUE(CloseFile(fd, &dos_error));
}

TEST_F(FileIoTest, AFullDiskIsAShortWrite) {
  int dos_error = 0;
  int fd = OpenFile("/dev/full", kOpenReadWrite, &dos_error);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(WriteFile(fd, "abc", 3, &dos_error), 0);
  CloseFile(fd, &dos_error);
}

TEST_F(FileIoTest, RenameNeverReplacesATarget) {
  WriteBytes(tmp_ / "Sub/Old.Pkt", "old");
  struct Case {
    std::string from, to;
    int result;
  };
  const Case cases[] = {
      {tmp_ / "DATA.BIN", tmp_ / "SUB/OLD.PKT", 5},  // exists in another case
      {tmp_ / "missing.bin", tmp_ / "x.bin", 2},
      {tmp_ / "nofolder/missing.bin", tmp_ / "x.bin", 3},
      {tmp_ / "DATA.BIN", tmp_ / "nofolder/x.bin", 3},
      {tmp_ / "DATA.BIN", tmp_ / "SUB\\0083D600.PKT", 0},
  };
  for (const Case& c : cases) {
    int dos_error = 0;
    EXPECT_EQ(RenameFile(c.from, c.to, &dos_error) ? 0 : dos_error, c.result)
        << c.from << " " << c.to;
  }
  EXPECT_EQ(ListNames(tmp_ / "Sub"), (std::vector<std::string>{"0083d600.pkt", "Old.Pkt"}));
  EXPECT_EQ(ReadBytes(tmp_ / "Sub/Old.Pkt"), "old");
  EXPECT_EQ(ReadBytes(tmp_ / "Sub/0083d600.pkt"), "0123456789");
}

TEST_F(FileIoTest, DeleteFindsTheFileInAnyCase) {
  const struct {
    std::string name;
    int result;
  } cases[] = {
      {tmp_ / "DATA.BIN", 0},
      {tmp_ / "DATA.BIN", 2},
      {tmp_ / "nofolder/x.bin", 3},
      {tmp_ / "SUB", 5},
  };
  for (const auto& c : cases) {
    int dos_error = 0;
    EXPECT_EQ(DeleteFile(c.name, &dos_error) ? 0 : dos_error, c.result) << c.name;
  }
  EXPECT_EQ(ListNames(tmp_.Path()), std::vector<std::string>{"Sub"});
}

TEST_F(FileIoTest, AttributesOfFilesAndFolders) {
  WriteBytes(tmp_ / "ro.txt", "x");
  chmod((tmp_ / "ro.txt").c_str(), 0444);
  const struct {
    std::string name;
    bool exists;
    std::uint8_t attributes;
    int dos_error;  // left as it was on success
  } cases[] = {
      {tmp_ / "DATA.BIN", true, 0, -1},
      {tmp_ / "sub", true, kAttrFolder, -1},
      {tmp_ / "RO.TXT", true, kAttrReadOnly, -1},
      {tmp_ / "missing", false, 0, kDosFileNotFound},
      {tmp_ / "nofolder/x", false, 0, kDosPathNotFound},
  };
  for (const auto& c : cases) {
    std::uint8_t attributes = 0xFF;
    int dos_error = -1;
    EXPECT_EQ(GetFileAttributes(c.name, &attributes, &dos_error), c.exists) << c.name;
    EXPECT_EQ(dos_error, c.dos_error) << c.name;
    if (c.exists) {
      EXPECT_EQ(attributes, c.attributes) << c.name;
    }
  }
}

// Names of our own: made exclusively, the owner's only, never found by a
// search, and a taken name (of any kind, a dangling link too) refused.
TEST_F(FileIoTest, CreateNewIsExclusive) {
  int dos_error = 0;
  int fd = OpenFile(tmp_.Path() + "/SUB/0B8B5F80.UU", kOpenCreateNew, &dos_error);
  ASSERT_GE(fd, 0);
  CloseFile(fd, &dos_error);
  EXPECT_EQ(ListNames(tmp_ / "Sub"), std::vector<std::string>{"0b8b5f80.uu"});
  // The last component is never looked for: its case variants are other names.
  fd = OpenFile(tmp_.Path() + "/Data.BIN", kOpenCreateNew, &dos_error);
  EXPECT_GE(fd, 0);
  CloseFile(fd, &dos_error);
  EXPECT_TRUE(ReadBytes(tmp_ / "data.bin").empty());
  struct stat st;
  ASSERT_EQ(stat((tmp_ / "Sub/0b8b5f80.uu").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  symlink((tmp_ / "nowhere").c_str(), (tmp_ / "Sub/link.uu").c_str());
  mkdir((tmp_ / "Sub/dir.uu").c_str(), 0755);
  for (const char* taken :
       {"/Sub/0b8b5f80.uu", "/SUB/0B8B5F80.UU", "/Sub/link.uu", "/Sub/dir.uu"}) {
    dos_error = 0;
    EXPECT_LT(OpenFile(tmp_.Path() + taken, kOpenCreateNew, &dos_error), 0) << taken;
    EXPECT_EQ(dos_error, kDosFileExists) << taken;
  }
  EXPECT_NE(lstat((tmp_ / "nowhere").c_str(), &st), 0);
}

// A file another program takes over: just as exclusive, but the umask, not
// the program, decides who else may read it.
TEST_F(FileIoTest, CreateNewSharedFollowsTheUmask) {
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{0002, 0664}, {0022, 0644}, {0077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    const std::string name = tmp_ / ("Sub/" + std::to_string(c.umask) + ".pkt");
    const mode_t previous = umask(c.umask);
    int dos_error = 0;
    int fd = OpenFile(name, kOpenCreateNewShared, &dos_error);
    const int again = OpenFile(name, kOpenCreateNewShared, &dos_error);
    umask(previous);
    ASSERT_GE(fd, 0) << c.umask;
    CloseFile(fd, &dos_error);
    EXPECT_LT(again, 0) << c.umask;
    EXPECT_EQ(dos_error, kDosFileExists) << c.umask;
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.umask;
  }
}

TEST_F(FileIoTest, LocksMarkFilesInUse) {
  const std::string name = tmp_ / "Data.Bin";
  int dos_error = 0;
  int held = LockFile(name, &dos_error);
  ASSERT_GE(held, 0);
  EXPECT_EQ(dos_error, 0);
  EXPECT_TRUE(FileIsLinked(held));
  const struct {
    std::string name;
    int dos_error;
  } refused[] = {
      {name, EWOULDBLOCK},
      {tmp_ / "missing", kDosFileNotFound},
      {tmp_ / "nofolder/x", kDosPathNotFound},
      {tmp_ / "Sub", kDosAccessDenied},
  };
  for (const auto& c : refused) {
    dos_error = 0;
    EXPECT_LT(TryLockFile(c.name, &dos_error), 0) << c.name;
    EXPECT_EQ(dos_error, c.dos_error) << c.name;
  }
  unlink(name.c_str());
  EXPECT_FALSE(FileIsLinked(held));
  UnlockFile(held);
  WriteBytes(name, "x");
  dos_error = 0;
  int again = TryLockFile(name, &dos_error);
  EXPECT_GE(again, 0);
  EXPECT_EQ(dos_error, 0);
  UnlockFile(again);
}

// WriteFileAt leaves the bytes around its range and the offset alone.
TEST_F(FileIoTest, WriteAtTruncateAndSync) {
  const std::string name = tmp_ / "state";
  int dos_error = 0;
  int fd = OpenFile(name, kOpenCreate, &dos_error);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteFileAt(fd, 0, "abcdef", 6, &dos_error));
  ASSERT_TRUE(WriteFileAt(fd, 2, "XY", 2, &dos_error));
  ASSERT_TRUE(WriteFileAt(fd, 8, "z", 1, &dos_error));
  EXPECT_EQ(WriteFile(fd, "1", 1, &dos_error), 1);
  EXPECT_TRUE(SyncFile(fd, &dos_error));
  EXPECT_EQ(ReadBytes(name), std::string("1bXYef\0\0z", 9));
  ASSERT_TRUE(TruncateFile(fd, 4, &dos_error));
  EXPECT_EQ(ReadBytes(name), "1bXY");
  EXPECT_TRUE(CloseFile(fd, &dos_error));
  EXPECT_EQ(dos_error, 0);
  EXPECT_FALSE(WriteFileAt(-1, 0, "x", 1, &dos_error));
  EXPECT_NE(dos_error, 0);
}

// A file rewritten in place or replaced under its name is another file.
TEST_F(FileIoTest, IdentityTellsFilesApart) {
  const std::string name = tmp_ / "a.pkt";
  WriteBytes(name, "packet");
  int dos_error = 0;
  FileIdentity first, again, appended, replaced;
  ASSERT_TRUE(GetFileIdentity(name, &first, &dos_error));
  ASSERT_TRUE(GetFileIdentity(tmp_ / "A.PKT", &again, &dos_error));
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.Size, 6u);
  WriteBytes(name, "packet2");
  ASSERT_TRUE(GetFileIdentity(name, &appended, &dos_error));
  EXPECT_NE(appended, first);
  WriteBytes(tmp_ / "b.pkt", "packet2");
  ASSERT_EQ(rename((tmp_ / "b.pkt").c_str(), name.c_str()), 0);
  ASSERT_TRUE(GetFileIdentity(name, &replaced, &dos_error));
  EXPECT_NE(replaced.Inode, appended.Inode);
  EXPECT_EQ(dos_error, 0);
  EXPECT_FALSE(GetFileIdentity(tmp_ / "missing", &replaced, &dos_error));
  EXPECT_EQ(dos_error, kDosFileNotFound);
}

TEST_F(FileIoTest, MakeFolder) {
  WriteBytes(tmp_ / "file", "x");
  const struct {
    std::string name;
    bool made;
    int dos_error;
  } cases[] = {
      {tmp_.Path() + "\\ZELTA.SEQ.RET\\", true, 0},
      {tmp_ / "zelta.seq.ret", true, 0},  // there already: made all the same
      {tmp_ / "none/ret", false, kDosPathNotFound},
      {tmp_ / "file", false, kDosFileExists},
  };
  for (const auto& c : cases) {
    int dos_error = 0;
    EXPECT_EQ(MakeFolder(c.name, &dos_error), c.made) << c.name;
    EXPECT_EQ(dos_error, c.dos_error) << c.name;
  }
  EXPECT_EQ(ListNames(tmp_.Path()),
            (std::vector<std::string>{"Data.Bin", "Sub", "file", "zelta.seq.ret"}));
}

}  // namespace
}  // namespace platform
