#include "common/standard_options.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "tests/support/run_in_child.h"

namespace common {
namespace {

TEST(StandardOptionsTest, ParsesTheKnownOptionsAndNothingElse) {
  const struct {
    const char* argument;
    StandardOption option;
  } cases[] = {
      {"--help", StandardOption::kHelp},       {"-h", StandardOption::kHelp},
      {"--version", StandardOption::kVersion}, {"-v", StandardOption::kVersion},
      {"-V", StandardOption::kVersion},        {"--check", StandardOption::kCheck},
      {"--CHECK", StandardOption::kUnknown},   {"-vv", StandardOption::kUnknown},
      {"--info", StandardOption::kUnknown},    {"-H", StandardOption::kUnknown},
      {"--HELP", StandardOption::kUnknown},    {"-", StandardOption::kNone},
      {"OutIn", StandardOption::kNone},        {"", StandardOption::kNone},
      {"help", StandardOption::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseStandardOption(c.argument), c.option) << c.argument;
}

TEST(StandardOptionsTest, HelpAndVersionEndTheProgramWithZero) {
  const struct {
    StandardOption option;
    const char* output;
  } cases[] = {
      {StandardOption::kHelp, "usage: demo\n"},
      {StandardOption::kVersion, "demo 1.2\n"},
  };
  for (const auto& c : cases) {
    auto r = test_support::RunInChild(
        [&] {
          AnswerStandardOption(c.option, "demo", "1.2", "usage: demo\n");
          platform::ExitProcess(7);
        },
        {"LC_ALL=C"});
    EXPECT_EQ(r.Output, c.output);
    EXPECT_EQ(r.ExitCode, 0);
  }
}

TEST(StandardOptionsTest, OtherKindsReturn) {
  for (StandardOption option :
       {StandardOption::kNone, StandardOption::kUnknown, StandardOption::kCheck}) {
    auto r = test_support::RunInChild(
        [&] {
          AnswerStandardOption(option, "demo", "1.2", "usage\n");
          platform::ExitProcess(7);
        },
        {"LC_ALL=C"});
    EXPECT_EQ(r.Output, "");
    EXPECT_EQ(r.ExitCode, 7);
  }
}

}  // namespace
}  // namespace common
