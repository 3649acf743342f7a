// The shared test support under the names the gateway's tests still use;
// new tests include tests/support/run_in_child.h directly.
#ifndef COMMON_TEST_SUPPORT_H_
#define COMMON_TEST_SUPPORT_H_

#include "platform/test_support.h"
#include "tests/support/run_in_child.h"

namespace common::testing {

using FatalOutcome = test_support::ChildResult;
using test_support::CatchFatal;

}  // namespace common::testing

#endif  // COMMON_TEST_SUPPORT_H_
