#include "gateway/export/run_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/gateway_config_builder.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ListNames;
using test_support::RunInChild;
using test_support::TestFolder;
using test_support::WriteBytes;

TEST(RemoveLeftovers, OnlyUnheldFilesOfOurNaming) {
  TestFolder dir;
  mkdir((dir / "tmp").c_str(), 0755);
  for (const char* name : {"0b8b5f80.uu", "0B8B5F81.UU", "0b8b5f82.uu", "notours1.uu",
                           "0b8b5f80.txt", "0b8b5f8.uu", "0b8b5f80.ppp"})
    WriteBytes(dir / "tmp/" + name, "x");
  // Returns to senders: one cut short, one being written, one complete.
  mkdir((dir / "zelta.seq.ret").c_str(), 0755);
  for (const char* name : {"0b8b5f90.ppp", "0b8b5f91.ppp", "0b8b5f92.pkt"})
    WriteBytes(dir / "zelta.seq.ret/" + name, "x");
  const GatewayConfig config = test_support::GatewayConfigBuilder().StateIn(dir.Path()).Build();
  // Files in use: their writers hold the lock.
  int dos_error = 0;
  int held = platform::LockFile(dir / "tmp/0b8b5f82.uu", &dos_error);
  ASSERT_GE(held, 0);
  int held_return = platform::LockFile(dir / "zelta.seq.ret/0b8b5f91.ppp", &dos_error);
  ASSERT_GE(held_return, 0);
  auto r = RunInChild([&] { RemoveLeftovers(config); }, {"TEMP=" + (dir / "tmp")});
  platform::UnlockFile(held);
  platform::UnlockFile(held_return);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ListNames(dir / "tmp"),
            (std::vector<std::string>{"0b8b5f8.uu", "0b8b5f80.ppp", "0b8b5f80.txt", "0b8b5f82.uu",
                                      "notours1.uu"}));
  EXPECT_EQ(ListNames(dir / "zelta.seq.ret"),
            (std::vector<std::string>{"0b8b5f91.ppp", "0b8b5f92.pkt"}));
}

// A TEMP past 255 bytes: its leftovers are found and removed all the same.
TEST(RemoveLeftovers, TempPast255Bytes) {
  TestFolder dir;
  std::string temp = dir / "tmp";
  mkdir(temp.c_str(), 0755);
  while (temp.size() < 300) {
    temp += "/" + std::string(40, 't');
    mkdir(temp.c_str(), 0755);
  }
  WriteBytes(temp + "/0b8b5f80.uu", "x");
  WriteBytes(temp + "/notours1.uu", "x");
  GatewayConfig config;
  auto r = RunInChild([&] { RemoveLeftovers(config); }, {"TEMP=" + temp});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ListNames(temp), std::vector<std::string>{"notours1.uu"});
}

}  // namespace
}  // namespace zelta
