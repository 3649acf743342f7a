#include "gateway/import/run_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ListNames;
using test_support::WriteBytes;

TEST(RemoveWorkingPackets, OnlyUnheldPacketsOfOurNaming) {
  test_support::TestFolder dir;
  mkdir((dir / "in").c_str(), 0755);
  for (const char* name : {"0b8b5f80.ppp", "0B8B5F81.PPP", "0b8b5f82.ppp", "0b8b5f80.pkt",
                           "x0b8b5f8.ppp", "notours.ppp"})
    WriteBytes(dir / "in/" + name, "x");
  GatewayConfig config;
  UserEntry user;
  user.InFolder = common::ShortString(std::string_view(dir / "IN\\"));
  config.Users.push_back(user);
  config.Users.push_back(UserEntry());  // no in-folder: nothing of his
  // A packet being written: its writer holds the lock.
  int dos_error = 0;
  int held = platform::LockFile(dir / "in/0b8b5f82.ppp", &dos_error);
  ASSERT_GE(held, 0);
  auto r = test_support::RunInChild([&] { RemoveWorkingPackets(config); });
  platform::UnlockFile(held);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ListNames(dir / "in"), (std::vector<std::string>{"0b8b5f80.pkt", "0b8b5f82.ppp",
                                                             "notours.ppp", "x0b8b5f8.ppp"}));
}

}  // namespace
}  // namespace zelta
