#include "common/config_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tests/support/byte_files.h"
#include "tests/support/console_text.h"
#include "tests/support/temp_folder.h"

namespace common {
namespace {

using test_support::ConsoleText;
using test_support::TestFolder;
using test_support::WriteBytes;

ShortString S(const std::string& bytes) { return ShortString(std::string_view(bytes)); }

// Each line with content as "number:KEYWORD|rest of line".
std::vector<std::string> ReadAll(const std::string& path) {
  std::vector<std::string> seen;
  ConfigReader reader(S(path));
  Failure failure;
  while (reader.NextLine()) {
    EXPECT_TRUE(reader.NextWord(&failure));
    seen.push_back(std::to_string(reader.LineNumber()) + ":" + reader.UpperWord().str() + "|" +
                   reader.RestOfLine().str());
  }
  EXPECT_TRUE(reader.Finish(&failure)) << failure.Message;
  return seen;
}

TEST(ConfigReaderTest, LinesCommentsAndWords) {
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> seen;
  } cases[] = {
      {"comments and empty lines only", "; a\r\n\r\n   \r\n\t; b\r\n", {}},
      {"empty file", "", {}},
      {"keyword case and comment after blanks",
       "   rmail   c:\\mail\\rmail.exe   ; the mail program\r\n",
       {"1:RMAIL|c:\\mail\\rmail.exe"}},
      {"semicolon inside a value", "ORGANIZATION A;B\r\n", {"1:ORGANIZATION|A"}},
      {"tabs and blanks between words",
       "Gate\t \t2:5020/1 \t x  y\r\n",
       {"1:GATE|2:5020/1 \t x  y"}},
      {"keyword alone", "TIMEZONE\r\n", {"1:TIMEZONE|"}},
      {"skipped lines still counted", "\r\n;x\r\nA 1\r\n\r\nB 2\r\n", {"3:A|1", "5:B|2"}},
      {"lone LF ends a line", "A 1\nB 2\n", {"1:A|1", "2:B|2"}},
      {"lone CR ends a line", "A 1\rB 2", {"1:A|1", "2:B|2"}},
      {"LF then CR is two line ends", "A\n\rB", {"1:A|", "3:B|"}},
      {"CR LF CR LF", "A\r\n\r\nB\r\n", {"1:A|", "3:B|"}},
      {"Ctrl-Z ends the file",
       "A 1\r\n\x1A"
       "B 2\r\n",
       {"1:A|1"}},
      {"Ctrl-Z inside a line", "A 1\x1A 2\r\nB\r\n", {"1:A|1"}},
      {"last line without line end", "A\r\nB 2", {"1:A|", "2:B|2"}},
      {"NUL and control bytes belong to words",
       std::string("a\0b \x01\x7F c\r\n", 11),
       {std::string("1:A\0B|\x01\x7F c", 10)}},
      {"trailing control bytes dropped", "A b\x01\x02 \r\n", {"1:A|b"}},
      {"lower-case letters of CP866 are not raised", "\xA8\xE0 x\r\n", {"1:\xA8\xE0|x"}},
  };
  for (const auto& c : cases) {
    TestFolder folder;
    WriteBytes(folder / "T.CFG", c.content);
    EXPECT_EQ(ReadAll(folder / "T.CFG"), c.seen) << c.name;
  }
}

TEST(ConfigReaderTest, OverlongLineIsCutAndCountsOnce) {
  TestFolder folder;
  std::string line = "K " + std::string(298, 'v');
  WriteBytes(folder / "T.CFG", line + "\r\nNEXT\r\n");
  std::vector<std::string> seen = ReadAll(folder / "T.CFG");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "1:K|" + std::string(253, 'v'));
  EXPECT_EQ(seen[1], "2:NEXT|");
}

TEST(ConfigReaderTest, MegabyteLineAndThousandsOfLines) {
  TestFolder folder;
  std::string content = "BIG " + std::string(1 << 20, 'x') + "\n";
  for (int i = 0; i < 5000; ++i) content += "USER u" + std::to_string(i) + " 2:1/1.0\r\n";
  WriteBytes(folder / "T.CFG", content);
  std::vector<std::string> seen = ReadAll(folder / "T.CFG");
  ASSERT_EQ(seen.size(), 5001u);
  EXPECT_EQ(seen[0].size(), std::string("1:BIG|").size() + 251);
  EXPECT_EQ(seen.back(), "5001:USER|u4999 2:1/1.0");
}

TEST(ConfigReaderTest, WordsRestAndCount) {
  TestFolder folder;
  WriteBytes(folder / "T.CFG", "user  Ivan\t C:\\OUT\\  2:1/2.3\r\nserver\r\n");
  ConfigReader reader(S(folder / "T.CFG"));
  Failure failure;
  ASSERT_TRUE(reader.NextLine());
  ASSERT_TRUE(reader.NextWord(&failure));
  EXPECT_EQ(reader.Word(), "user");
  EXPECT_EQ(reader.UpperWord(), "USER");
  ASSERT_TRUE(reader.NextWord(&failure));
  EXPECT_EQ(reader.Word(), "Ivan");
  EXPECT_EQ(reader.RestOfLine(), "C:\\OUT\\  2:1/2.3");
  EXPECT_EQ(reader.RestOfLine(), "C:\\OUT\\  2:1/2.3");  // the cursor stays
  EXPECT_EQ(reader.TakeRest(), "C:\\OUT\\  2:1/2.3");
  ASSERT_TRUE(reader.NextWord(&failure));
  ASSERT_TRUE(reader.NextWord(&failure));
  EXPECT_EQ(reader.Word(), "2:1/2.3");
  EXPECT_TRUE(reader.ExpectLineEnd(&failure));
  ASSERT_TRUE(reader.NextLine());
  EXPECT_EQ(reader.LineNumber(), 2u);
  ASSERT_TRUE(reader.NextWord(&failure));
  EXPECT_EQ(reader.TakeRest(), "");  // an empty value still counts
  EXPECT_EQ(reader.RestCount(), 2u);
  EXPECT_FALSE(reader.NextLine());
  EXPECT_FALSE(reader.NextLine());
  EXPECT_TRUE(reader.Finish(&failure));
}

TEST(ConfigReaderTest, LineMessages) {
  const struct {
    const char* name;
    int words;            // NextWord calls on the last line
    bool expect_end;      // then ExpectLineEnd
    const char* message;  // empty: no failure
  } cases[] = {
      {"a word missing", 3, false, "Неожиданный конец строки 7"},
      {"a word too many", 1, true, "Лишние символы на строке 7"},
      {"exactly enough", 2, true, ""},
  };
  for (const auto& c : cases) {
    TestFolder folder;
    WriteBytes(folder / "T.CFG", "\r\n;\r\n\r\n\r\n\r\n\r\n  GATE 2:1/1.0  ; c\r\n");
    ConfigReader reader(S(folder / "T.CFG"));
    ASSERT_TRUE(reader.NextLine()) << c.name;
    Failure failure;
    bool ok = true;
    for (int i = 0; ok && i < c.words; ++i) ok = reader.NextWord(&failure);
    if (ok && c.expect_end) ok = reader.ExpectLineEnd(&failure);
    if (ok) ok = reader.Finish(&failure);
    EXPECT_EQ(ok, c.message[0] == '\0') << c.name;
    EXPECT_EQ(ConsoleText(failure.Message), c.message) << c.name;
  }
}

TEST(ConfigReaderTest, UnusableFileIsReportedByFinish) {
  TestFolder folder;
  mkdir((folder / "DIR.CFG").c_str(), 0755);
  WriteBytes(folder / "LOCKED.CFG", "GATE 1:1/1.0\r\n");
  chmod((folder / "LOCKED.CFG").c_str(), 0);
  struct Case {
    std::string name;
    std::string shown;  // the host path named, and why
  };
  std::vector<Case> cases = {
      {"MISSING.CFG", folder / "missing.cfg (No such file or directory)"},
      {"DIR.CFG", folder / "DIR.CFG (Permission denied)"},
      {"NO\\SUCH\\T.CFG", folder / "NO/SUCH/t.cfg (No such file or directory)"},
  };
  // Root reads it anyway.
  if (geteuid() != 0) cases.push_back({"LOCKED.CFG", folder / "LOCKED.CFG (Permission denied)"});
  for (const auto& [name, shown] : cases) {
    ConfigReader reader(S(folder / name));
    EXPECT_FALSE(reader.NextLine()) << name;
    Failure failure;
    EXPECT_FALSE(reader.Finish(&failure)) << name;
    EXPECT_EQ(ConsoleText(failure.Message), "Что-то случилось с .CFG " + shown) << name;
    EXPECT_NE(failure.DosError, 0) << name;
  }
}

TEST(SpacesForUnderscoresTest, EveryUnderscore) {
  EXPECT_EQ(SpacesForUnderscores("Ivan__Petrov_"), "Ivan  Petrov ");
  EXPECT_EQ(SpacesForUnderscores("none"), "none");
  EXPECT_EQ(SpacesForUnderscores(""), "");
}

class FindConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = getenv("HOME");
    saved_home_ = home == nullptr ? "" : home;
    setenv("HOME", home_.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    unsetenv("VORNIK");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", saved_home_.c_str(), 1);
  }
  TestFolder home_;
  std::string saved_home_;
};

TEST_F(FindConfigFileTest, FolderFromTheEnvironment) {
  const struct {
    const char* value;
    const char* path;
  } cases[] = {
      {"C:\\FIDO", "C:\\FIDO\\VORNIK.CFG"},
      {"C:\\FIDO\\", "C:\\FIDO\\VORNIK.CFG"},
      {"D:", "D:VORNIK.CFG"},
  };
  for (const auto& c : cases) {
    setenv("VORNIK", c.value, 1);
    EXPECT_EQ(FindConfigFile("VORNIK"), c.path) << c.value;
  }
  std::string deep(100, 'd');  // no 67-character cut
  setenv("VORNIK", deep.c_str(), 1);
  EXPECT_EQ(FindConfigFile("VORNIK"), S(deep + "\\VORNIK.CFG"));
}

TEST_F(FindConfigFileTest, ElseTheProgramsOwnFolder) {
  unsetenv("VORNIK");
  std::string own = platform::OwnPath();
  std::string expected = own.substr(0, own.rfind('/')) + "\\VORNIK.CFG";
  EXPECT_EQ(FindConfigFile("VORNIK"), S(expected));
  setenv("VORNIK", "", 1);
  EXPECT_EQ(FindConfigFile("VORNIK"), S(expected));
}

TEST_F(FindConfigFileTest, ThenTheUsersConfigFolderWithTheNameInAnyCase) {
  const struct {
    const char* xdg;  // XDG_CONFIG_HOME below the home folder, or none
    const char* file;
  } cases[] = {
      {nullptr, ".config/vornik/VORNIK.CFG"},
      {nullptr, ".config/vornik/vornik.cfg"},
      {"elsewhere", "elsewhere/vornik/Vornik.Cfg"},
  };
  for (const auto& c : cases) {
    TestFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    if (c.xdg != nullptr) setenv("XDG_CONFIG_HOME", (home / c.xdg).c_str(), 1);
    std::string folder = home / c.file;
    folder.erase(folder.rfind('/'));
    std::filesystem::create_directories(folder);
    WriteBytes(home / c.file, "NEWS x\r\n");
    EXPECT_EQ(ReadAll(FindConfigFile("VORNIK").str()), std::vector<std::string>{"1:NEWS|x"})
        << c.file;
    // A folder named in the environment is the only place looked at.
    setenv("VORNIK", home.Path().c_str(), 1);
    EXPECT_EQ(FindConfigFile("VORNIK"), S(home.Path() + "\\VORNIK.CFG"));
    unsetenv("VORNIK");
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(FindConfigFileTest, NoFileNamesTheFoldersTried) {
  TestFolder folder;
  setenv("VORNIK", folder.Path().c_str(), 1);
  ShortString path;
  Failure failure;
  EXPECT_FALSE(FindExistingConfigFile("VORNIK", &path, &failure));
  EXPECT_EQ(ConsoleText(failure.Message),
            "Что-то случилось с .CFG: VORNIK.CFG не найден, искал в " + folder.Path() + "/");
  WriteBytes(folder / "vornik.cfg", "NEWS x\r\n");
  EXPECT_TRUE(FindExistingConfigFile("VORNIK", &path, &failure));
  EXPECT_EQ(path, S(folder.Path() + "\\VORNIK.CFG"));
}

TEST_F(FindConfigFileTest, FoundPathOpens) {
  TestFolder folder;
  WriteBytes(folder / "VORNIK.CFG", "NEWS x\r\n");
  setenv("VORNIK", folder.Path().c_str(), 1);
  EXPECT_EQ(ReadAll(FindConfigFile("VORNIK").str()), std::vector<std::string>{"1:NEWS|x"});
}

}  // namespace
}  // namespace common
