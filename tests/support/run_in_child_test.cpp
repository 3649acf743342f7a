#include "tests/support/run_in_child.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

int PrintsItsEnvironment() {
  const char* value = getenv("SUPPORT_TEST_VALUE");
  platform::ConsoleWrite(value == nullptr ? "none" : value);
  return 5;
}

const bool kRegistered = RegisterChildProgram("prints_its_environment", PrintsItsEnvironment);

TEST(RunInChildTest, ReportsOutputAndExitCode) {
  struct Case {
    void (*body)();
    int exit_code;
    std::string output;
  } cases[] = {
      {[] { platform::ConsoleWrite("abc"); }, 0, "abc"},
      {[] { platform::ExitProcess(3); }, 3, ""},
      {[] { abort(); }, -1, ""},
  };
  for (const Case& c : cases) {
    ChildResult r = RunInChild(c.body);
    EXPECT_EQ(r.ExitCode, c.exit_code) << c.output;
    EXPECT_EQ(r.Output, c.output);
  }
}

TEST(RunInChildTest, ChildProgramRunsInANewProcessWithItsEnvironment) {
  ASSERT_TRUE(kRegistered);
  ChildResult r = RunChildProgram({}, "prints_its_environment", {"SUPPORT_TEST_VALUE=given"});
  EXPECT_EQ(r.ExitCode, 5);
  EXPECT_EQ(r.Output, "given");
  r = RunChildProgram({"env"}, "no_such_program");
  EXPECT_EQ(r.ExitCode, 127);
}

TEST(TestFolderTest, HoldsFilesAndGoesWithThem) {
  std::string path;
  {
    TestFolder folder;
    path = folder.Path();
    ASSERT_FALSE(path.empty());
    WriteBytes(folder / "b", std::string("x\0y", 3));
    WriteBytes(folder / "a", "");
    EXPECT_EQ(ListNames(folder.Path()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadBytes(folder / "b"), std::string("x\0y", 3));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace test_support
