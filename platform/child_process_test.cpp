#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/stop_signal.h"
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

// Standard error is passed on whole and its first 4 KB are kept, also
// after the child's own children hold the pipe no longer.
TEST_F(ChildProcessTest, StandardErrorIsPassedOnAndItsStartKept) {
  const std::string input = tmp_ / "Input.UU";
  struct Case {
    const char* name;
    std::string script;
    std::size_t written;
  };
  const Case cases[] = {
      {"nothing", "exit 0", 0},
      {"a line", "echo 'no such user' >&2; exit 67", 13},
      {"past the kept length", "head -c 10000 /dev/zero | tr '\\0' e >&2", 10000},
  };
  for (const Case& c : cases) {
    ChildOutcome outcome;
    auto r = RunInChild([&] {
      // Our standard error onto standard output, where the test sees it.
      dup2(STDOUT_FILENO, STDERR_FILENO);
      outcome = RunChild("sh", {"-c", c.script}, input);
      ConsoleWrite(outcome.ErrorOutput);
    });
    ASSERT_EQ(r.ExitCode, 0) << c.name;
    ASSERT_EQ(r.Output.size(), c.written + std::min(c.written, kKeptErrorOutput)) << c.name;
    // What was passed on, then what was kept: its start.
    EXPECT_EQ(r.Output.substr(c.written), r.Output.substr(0, r.Output.size() - c.written))
        << c.name;
  }
}

// A child past its time, or one that does not end within a second of a stop
// request, is killed with its own children; the wait does not spin meanwhile.
TEST_F(ChildProcessTest, TimeOutAndStopKillTheWholeGroup) {
  const std::string input = tmp_ / "Input.UU";
  const std::string grandchild = tmp_ / "grandchild.pid";
  const std::string script = "sleep 30 & echo $! > '" + grandchild + "'; wait";
  struct Case {
    const char* name;
    int timeout;
    bool stop;
    double at_least, at_most;  // seconds
  };
  const Case cases[] = {
      {"time-out", 1, false, 0.9, 2.0},
      {"stop request", 0, true, 0.9, 1.8},
  };
  for (const Case& c : cases) {
    ClearStopRequest();
    std::thread stopper;
    if (c.stop) {
      WatchStopSignals();
      stopper = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGTERM);
      });
    }
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    ChildOutcome r = RunChild("sh", {"-c", script}, input, c.timeout);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    if (stopper.joinable()) stopper.join();
    EXPECT_EQ(r.StartError, 0) << c.name;
    EXPECT_EQ(r.Status, 128 + SIGKILL) << c.name;
    EXPECT_EQ(r.TimedOut, !c.stop) << c.name;
    EXPECT_EQ(r.Stopped, c.stop) << c.name;
    EXPECT_GE(took, c.at_least) << c.name;
    EXPECT_LE(took, c.at_most) << c.name;
    EXPECT_LT(cpu, 0.2) << c.name;
    const int pid = std::stoi(ReadBytes(grandchild));
    // Killed: gone, or a zombie when no one reaps the orphans here.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
      const std::size_t name_end = stat.rfind(')');
      gone = name_end == std::string::npos || stat.substr(name_end + 2, 1) == "Z";
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << c.name;
  }
  ClearStopRequest();
  signal(SIGTERM, SIG_DFL);
}

// A child that ends within the second a stop allows keeps its own status.
TEST_F(ChildProcessTest, ChildThatEndsAfterAStopRequestKeepsItsStatus) {
  WatchStopSignals();
  kill(getpid(), SIGINT);
  ASSERT_TRUE(StopRequested());
  ChildOutcome r = RunChild("sh", {"-c", "sleep 0.2; exit 3"}, tmp_ / "Input.UU", 10);
  ClearStopRequest();
  signal(SIGINT, SIG_DFL);
  EXPECT_EQ(r.Status, 3);
  EXPECT_FALSE(r.Stopped);
  EXPECT_FALSE(r.TimedOut);
}

TEST_F(ChildProcessTest, ChildRunsInAProcessGroupOfItsOwn) {
  const std::string out = tmp_ / "group";
  ChildOutcome r = RunChild(
      "sh", {"-c", "cut -d' ' -f5 /proc/$$/stat > '" + out + "'; echo $$ >> '" + out + "'"},
      tmp_ / "Input.UU");
  ASSERT_EQ(r.Status, 0);
  const std::string text = ReadBytes(out);
  const std::size_t line = text.find('\n');
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_EQ(std::stoi(text.substr(0, line)), std::stoi(text.substr(line + 1)));
  EXPECT_NE(std::stoi(text.substr(0, line)), getpgrp());
}

// A member of the child's group still running when the child ends may still
// read the input: the caller must not reuse it.
TEST_F(ChildProcessTest, GroupThatOutlivesTheChildIsReported) {
  const struct {
    const char* script;
    bool outlived;
  } cases[] = {
      {"cat > /dev/null", false},
      {"sleep 0.2 2> /dev/null; exit 3", false},
      {"sleep 0.3 <&0 > /dev/null 2>&1 & exit 0", true},
  };
  for (const auto& c : cases) {
    ChildOutcome r = RunChild("sh", {"-c", c.script}, tmp_ / "Input.UU");
    EXPECT_EQ(r.StartError, 0) << c.script;
    EXPECT_EQ(r.GroupOutlived, c.outlived) << c.script;
  }
}

}  // namespace
}  // namespace platform
