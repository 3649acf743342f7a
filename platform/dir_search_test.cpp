#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::TestFolder;
using test_support::WriteBytes;

std::string Names(const std::vector<DirEntry>& entries) {
  std::string s;
  for (const DirEntry& e : entries) s += e.Name + (e.IsFolder ? "/ " : " ");
  return s;
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((tmp_ / "Out").c_str(), 0755);
    for (const char* name :
         {"b.pkt", "A.PKT", "c.Pkt", ".hidden.pkt", "x.txt", "pkt", "ab.pkt.bak", "noext"})
      WriteBytes(tmp_ / "Out/" + name, "x");
    mkdir((tmp_ / "Out/d.pkt").c_str(), 0755);
    symlink("b.pkt", (tmp_ / "Out/link.pkt").c_str());
    symlink("nowhere", (tmp_ / "Out/dangling.pkt").c_str());
  }
  std::string Search(const std::string& last, SearchKind kind) {
    return Names(SearchDirectory("C:" + tmp_.Path() + "\\OUT\\" + last, kind));
  }
  TestFolder tmp_;
};

TEST_F(DirSearchTest, WildcardsInByteOrder) {
  const struct {
    std::string pattern;
    SearchKind kind;
    std::string expected;
  } cases[] = {
      {"*.PKT", SearchKind::kOrdinaryFiles, "A.PKT b.pkt c.Pkt link.pkt "},
      {"*.PKT", SearchKind::kEveryKind, ".hidden.pkt A.PKT b.pkt c.Pkt d.pkt/ link.pkt "},
      {"?.pkt", SearchKind::kOrdinaryFiles, "A.PKT b.pkt c.Pkt "},
      {"*PKT*", SearchKind::kOrdinaryFiles, "A.PKT ab.pkt.bak b.pkt c.Pkt link.pkt pkt "},
      {"*.*", SearchKind::kOrdinaryFiles, "A.PKT ab.pkt.bak b.pkt c.Pkt link.pkt noext pkt x.txt "},
      {"NOEXT", SearchKind::kOrdinaryFiles, "noext "},
      {"*.msg", SearchKind::kEveryKind, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(c.pattern, c.kind), c.expected) << c.pattern;
}

TEST_F(DirSearchTest, MissingFolderGivesNothing) {
  EXPECT_TRUE(SearchDirectory(tmp_.Path() + "\\NONE\\*.PKT", SearchKind::kEveryKind).empty());
  EXPECT_TRUE(SearchDirectory(tmp_.Path() + "\\OUT\\X.TXT\\*", SearchKind::kEveryKind).empty());
}

TEST_F(DirSearchTest, OnlyAFailedSearchSetsTheError) {
  const struct {
    std::string pattern;
    int dos_error;  // -1: left as it was
  } cases[] = {
      {"\\OUT\\*.PKT", -1},
      {"\\OUT\\*.MSG", -1},
      {"\\NONE\\*.PKT", kDosFileNotFound},
      {"\\OUT\\X.TXT\\*", kDosPathNotFound},
      {std::string("\\OUT\\*\0.PKT", 11), kDosPathNotFound},
  };
  for (const auto& c : cases) {
    int dos_error = -1;
    SearchDirectory(tmp_.Path() + c.pattern, SearchKind::kEveryKind, &dos_error);
    EXPECT_EQ(dos_error, c.dos_error) << c.pattern;
  }
}

TEST_F(DirSearchTest, PatternWithoutFolderSearchesTheCurrentFolder) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((tmp_ / "Out").c_str()), 0);
  std::string found = Names(SearchDirectory("*.TXT", SearchKind::kOrdinaryFiles));
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(found, "x.txt ");
}

}  // namespace
}  // namespace platform
