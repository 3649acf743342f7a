#include "platform/host_path.h"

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

// tmp/Abc/File.Txt, tmp/aBC/, tmp/Out.PKT
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((tmp_ / "Abc").c_str(), 0755);
    mkdir((tmp_ / "aBC").c_str(), 0755);
    WriteBytes(tmp_ / "Abc/File.Txt", "x");
    WriteBytes(tmp_ / "Out.PKT", "x");
  }
  // The folder in DOS form: drive letter and backslashes.
  std::string Dos(const std::string& rest) const {
    std::string name = "C:" + tmp_.Path() + "\\" + rest;
    for (char& c : name)
      if (c == '/') c = '\\';
    return name;
  }
  TestFolder tmp_;
};

TEST_F(HostPathTest, MatchesComponentsWithoutRegardToCase) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {Dos("ABC\\FILE.TXT"), tmp_ / "Abc/File.Txt"},
      {Dos("aBC"), tmp_ / "aBC"},                           // exact match wins
      {Dos("abc"), tmp_ / "Abc"},                           // first in byte order
      {Dos("\\ABC\\\\FILE.TXT\\"), tmp_ / "Abc/File.Txt"},  // empty components
      {tmp_.Path() + "/abc/file.txt", tmp_ / "Abc/File.Txt"},
      {Dos("NONE\\X.TXT"), tmp_ / "NONE/X.TXT"},
      {Dos("OUT.PKT"), tmp_ / "Out.PKT"},
      {"C:", "/"},
      {"d:\\", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.name), c.expected) << c.name;
}

TEST_F(HostPathTest, CreatedNamesAreLowerCaseUnlessTheFileExists) {
  EXPECT_EQ(HostPathForCreate(Dos("ABC\\NEW.PKT")), tmp_ / "Abc/new.pkt");
  EXPECT_EQ(HostPathForCreate(Dos("ABC\\FILE.TXT")), tmp_ / "Abc/File.Txt");
  EXPECT_EQ(HostPathForCreate(Dos("out.pkt")), tmp_ / "Out.PKT");
  // Folders on the way are only found, never lowered.
  EXPECT_EQ(HostPathForCreate(Dos("NONE\\NEW.PKT")), tmp_ / "NONE/new.pkt");
}

TEST_F(HostPathTest, ShownNamesAreTheFilesAsAShellTakesThem) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {Dos("ABC\\FILE.TXT"), tmp_ / "Abc/File.Txt"},
      {Dos("ABC\\AAAA0001.PKT"), tmp_ / "Abc/aaaa0001.pkt"},
      {tmp_.Path() + "/ABC\\*.MSG", tmp_ / "Abc/*.msg"},
      {Dos("NONE\\X.TXT"), tmp_ / "NONE/x.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownPath(c.name), c.expected) << c.name;
}

TEST_F(HostPathTest, RelativeNamesStartInTheCurrentFolder) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(tmp_.Path().c_str()), 0);
  std::string found = HostPath("ABC\\FILE.TXT");
  std::string created = HostPathForCreate("ABC\\3.MSG");
  std::string dotted = HostPath(".\\ABC\\..\\OUT.PKT");
  // Shown whole, so that a line names the folder meant.
  std::string shown = ShownPath("0083D600.UU");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(shown, tmp_ / "0083d600.uu");
  EXPECT_EQ(found, "Abc/File.Txt");
  EXPECT_EQ(created, "Abc/3.msg");
  EXPECT_EQ(dotted, "./Abc/../Out.PKT");
}

}  // namespace
}  // namespace platform
