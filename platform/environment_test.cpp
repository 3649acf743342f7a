#include "platform/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace platform {
namespace {

TEST(EnvironmentTest, ValuesOfVariables) {
  setenv("ZELTA_TEST_VALUE", "C:\\FIDO", 1);
  setenv("ZELTA_TEST_EMPTY", "", 1);
  unsetenv("ZELTA_TEST_UNSET");
  EXPECT_EQ(GetEnvironment("ZELTA_TEST_VALUE"), "C:\\FIDO");
  EXPECT_EQ(GetEnvironment("ZELTA_TEST_EMPTY"), "");
  EXPECT_EQ(GetEnvironment("ZELTA_TEST_UNSET"), "");
  EXPECT_EQ(GetEnvironment(std::string("ZELTA_TEST_VALUE\0X", 18)), "");
}

TEST(EnvironmentTest, OwnPathIsThisProgram) {
  std::string path = OwnPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
}

}  // namespace
}  // namespace platform
