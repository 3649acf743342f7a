// The main of every unit-test program: a child program when started as one,
// the tests otherwise.
#include <gtest/gtest.h>

#include "tests/support/run_in_child.h"

int main(int argc, char** argv) {
  int child_code = test_support::RunChildProgramIfAsked();
  if (child_code >= 0) return child_code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
