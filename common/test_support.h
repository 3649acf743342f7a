// For unit tests only: runs code that may end the program through
// FatalError and reports what it printed and how it ended.
#ifndef COMMON_TEST_SUPPORT_H_
#define COMMON_TEST_SUPPORT_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/test_support.h"

namespace common::testing {

struct FatalOutcome {
  int ExitCode = -1;   // -1 when a signal ended the code
  std::string Output;  // standard output, converted for the C locale (UTF-8)
};

// Runs body in a child process under the C locale; env entries
// "NAME=VALUE" are set there too. A body that returns exits with code 0.
inline FatalOutcome CatchFatal(const std::function<void()>& body,
                               std::vector<std::string> env = {}) {
  env.insert(env.begin(), "LC_ALL=C");
  platform::testing::ChildResult r = platform::testing::RunInChild(body, env);
  return FatalOutcome{r.ExitCode, std::move(r.Output)};
}

}  // namespace common::testing

#endif  // COMMON_TEST_SUPPORT_H_
