#include "common/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp866.h"
#include "tests/support/run_in_child.h"

namespace common {
namespace {

using common::operator""_cp866;
using test_support::RunInChild;

TEST(FatalErrorTest, PrintsTheLineAndExitsWithCodeOne) {
  const struct {
    std::string_view message;
    std::string printed;
  } cases[] = {
      {"Странное число"_cp866, "Странное число\n"},
      {"", "\n"},
  };
  for (const auto& c : cases) {
    auto r = RunInChild([&c] { FatalError(c.message); }, {"LC_ALL=C"});
    EXPECT_EQ(r.Output, c.printed);
    EXPECT_EQ(r.ExitCode, 1);
  }
}

TEST(FatalErrorTest, DeathTestSeesExitCodeOne) {
  EXPECT_EXIT(FatalError("x"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace common
