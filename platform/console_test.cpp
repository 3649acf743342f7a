#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/run_in_child.h"

namespace platform {
namespace {

using test_support::RunInChild;

// "Ничего" and a box corner in CP866.
constexpr char kNothing[] = "\x8D\xA8\xE7\xA5\xA3\xAE";
constexpr char kCorner[] = "\xC9";

TEST(ConsoleTest, ConvertsToUtf8InTheCAndUtf8Locales) {
  for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX", "LC_ALL=C.UTF-8"}) {
    auto r = RunInChild(
        [] {
          ConsoleWrite(kNothing);
          ConsoleWriteLine(kCorner);
        },
        {locale});
    EXPECT_EQ(r.Output, "Ничего╔\n") << locale;
  }
}

TEST(ConsoleTest, ControlBytesPassAsThemselves) {
  auto r =
      RunInChild([] { ConsoleWrite(std::string_view("\x01\t\r\x1A\x7F\0z", 7)); }, {"LC_ALL=C"});
  EXPECT_EQ(r.Output, std::string("\x01\t\r\x1A\x7F\0z", 7));
}

// A pipe (cron, systemd, a log) sees every line and point when it is written.
TEST(ConsoleTest, EachWriteReachesAPipeAtOnce) {
  auto r = RunInChild(
      [] {
        ConsoleWrite("ab");
        if (write(STDOUT_FILENO, "|", 1) != 1) return;
        ConsoleWriteLine("c");
        if (write(STDOUT_FILENO, "|", 1) != 1) return;
        ConsoleWrite(".");
        if (write(STDOUT_FILENO, "|", 1) != 1) return;
        ExitProcess(3);
      },
      {"LC_ALL=C"});
  EXPECT_EQ(r.Output, "ab|c\n|.|");
  EXPECT_EQ(r.ExitCode, 3);
}

// Progress points may wait a little, but never behind a later line or exit,
// and never past a point written 50 ms later.
TEST(ConsoleTest, ProgressPointsKeepTheirPlace) {
  auto r = RunInChild(
      [] {
        ConsoleWriteProgress(".");
        ConsoleWriteProgress(".");
        usleep(60 * 1000);
        ConsoleWriteProgress(".");
        if (write(STDOUT_FILENO, "|", 1) != 1) return;
        ConsoleWriteLine("c");
        ConsoleWriteProgress(".");
        ExitProcess(0);
      },
      {"LC_ALL=C"});
  EXPECT_EQ(r.Output, "...|c\n.");
}

TEST(ConsoleTest, LongOutputArrivesWhole) {
  auto r = RunInChild(
      [] {
        for (int i = 0; i < 5000; ++i) ConsoleWriteLine(kNothing);
      },
      {"LC_ALL=C"});
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += "Ничего\n";
  EXPECT_EQ(r.Output, expected);
}

}  // namespace
}  // namespace platform
