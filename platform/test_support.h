// The shared test support under the names the gateway's tests still use;
// new tests include tests/support/ directly.
#ifndef PLATFORM_TEST_SUPPORT_H_
#define PLATFORM_TEST_SUPPORT_H_

#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace platform::testing {

using test_support::ChildResult;
using test_support::ListNames;
using test_support::ReadBytes;
using test_support::RunInChild;
using test_support::TestFolder;
using test_support::WriteBytes;

}  // namespace platform::testing

#endif  // PLATFORM_TEST_SUPPORT_H_
