#include "common/standard_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

TEST(StandardOptionsTest, HelpAndVersionAreAnsweredAndNothingElse) {
  const struct {
    StandardOption option;
    std::optional<std::string> answer;
  } cases[] = {
      {StandardOption::kHelp, "usage: demo\n"}, {StandardOption::kVersion, "demo 1.2\n"},
      {StandardOption::kNone, std::nullopt},    {StandardOption::kUnknown, std::nullopt},
      {StandardOption::kCheck, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StandardAnswer(c.option, "demo", "1.2", "usage: demo\n"), c.answer)
        << static_cast<int>(c.option);
}

}  // namespace
}  // namespace common
