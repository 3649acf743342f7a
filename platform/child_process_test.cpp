#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::ReadBytes;
using test_support::RunInChild;
using test_support::TestFolder;
using test_support::WriteBytes;

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(tmp_ / "Input.UU", "From: a\r\n\r\nbody\x1A\r\n");
    // Records its arguments one a line and copies its standard input.
    WriteBytes(tmp_ / "Record.Sh",
               "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s\\n' \"$@\" > \"$out.args\"\n"
               "cat > \"$out.in\"\nexit 7\n");
    chmod((tmp_ / "Record.Sh").c_str(), 0755);
  }
  TestFolder tmp_;
};

TEST_F(ChildProcessTest, PassesArgumentsAndStandardInput) {
  std::string out = tmp_ / "rec";
  ChildOutcome r = RunChild(tmp_.Path() + "\\RECORD.SH",
                            {out, "user@host", "two words", "'\"$HOME\"", ""}, tmp_ / "INPUT.UU");
  EXPECT_EQ(r.StartError, 0);
  EXPECT_EQ(r.Status, 7);
  EXPECT_EQ(ReadBytes(out + ".args"), "user@host\ntwo words\n'\"$HOME\"\n\n");
  EXPECT_EQ(ReadBytes(out + ".in"), "From: a\r\n\r\nbody\x1A\r\n");
}

TEST_F(ChildProcessTest, ProgramWordIsLookedUpOnPath) {
  ChildOutcome r = RunChild("sh", {"-c", "exit 4"}, tmp_ / "Input.UU");
  EXPECT_EQ(r.StartError, 0);
  EXPECT_EQ(r.Status, 4);
}

TEST_F(ChildProcessTest, SignalGivesStatus128PlusItsNumber) {
  ChildOutcome r = RunChild("sh", {"-c", "kill -TERM $$"}, tmp_ / "Input.UU");
  EXPECT_EQ(r.StartError, 0);
  EXPECT_EQ(r.Status, 128 + 15);
}

TEST_F(ChildProcessTest, StartErrors) {
  mkdir((tmp_ / "Folder").c_str(), 0755);
  mkfifo((tmp_ / "Fifo").c_str(), 0600);
  const struct {
    std::string program;
    std::string input;
    int start_error;
  } cases[] = {
      {"zelta-no-such-program", tmp_ / "Input.UU", 2},
      {tmp_.Path() + "\\NO\\RMAIL.EXE", tmp_ / "Input.UU", 2},
      {tmp_ / "Folder", tmp_ / "Input.UU", 5},
      {"sh", tmp_ / "missing.uu", 2},
      {"sh", tmp_ / "Folder", 5},
      {"sh", tmp_ / "Fifo", 5},  // no writer: opening it must not wait
      {"", tmp_ / "Input.UU", 2},
  };
  for (const auto& c : cases) {
    ChildOutcome r = RunChild(c.program, {"-c", "exit 0"}, c.input);
    EXPECT_EQ(r.StartError, c.start_error) << c.program << " " << c.input;
  }
}

TEST_F(ChildProcessTest, FlushesConsoleOutputFirst) {
  std::string input = tmp_ / "Input.UU";
  auto r = RunInChild(
      [&input] {
        ConsoleWrite("a");
        RunChild("sh", {"-c", "printf b"}, input);
        ConsoleWrite("c");
      },
      {"LC_ALL=C"});
  EXPECT_EQ(r.Output, "abc");
}

}  // namespace
}  // namespace platform
