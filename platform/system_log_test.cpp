#include "platform/system_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "platform/file_io.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::RunInChild;

TEST(SystemLogTest, PrioritiesHaveSyslogsNamesAndLevels) {
  struct Case {
    LogPriority priority;
    const char* name;
    int level;
  };
  for (const Case& c :
       {Case{LogPriority::kErr, "err", 3}, Case{LogPriority::kWarning, "warning", 4},
        Case{LogPriority::kNotice, "notice", 5}, Case{LogPriority::kInfo, "info", 6}}) {
    EXPECT_EQ(PriorityName(c.priority), c.name);
    EXPECT_EQ(PriorityLevel(c.priority), c.level) << c.name;
  }
}

// Standard error on a pipe; JOURNAL_STREAM names that pipe, another inode of
// it, or nothing readable. The child prints what it found.
TEST(SystemLogTest, StandardErrorIsTheJournalOnlyWhenTheStreamNamesIt) {
  struct Case {
    const char* name;
    int inode_offset;  // added to the pipe's inode; -1: a value without numbers
    bool journal;
  };
  for (const Case& c : {Case{"the pipe", 0, true}, Case{"another inode", 1, false},
                        Case{"no numbers", -1, false}}) {
    auto r = RunInChild([&c] {
      int fds[2];
      if (pipe(fds) != 0 || dup2(fds[1], STDERR_FILENO) < 0) std::exit(2);
      struct stat info;
      if (fstat(STDERR_FILENO, &info) != 0) std::exit(3);
      const std::string value =
          c.inode_offset < 0
              ? std::string("pipe:x")
              : std::to_string(info.st_dev) + ":" +
                    std::to_string(info.st_ino + static_cast<unsigned>(c.inode_offset));
      setenv("JOURNAL_STREAM", value.c_str(), 1);
      std::printf("%d", StandardErrorIsJournal() ? 1 : 0);
      std::fflush(stdout);
    });
    EXPECT_EQ(r.Output, c.journal ? "1" : "0") << c.name;
  }
  auto unset = RunInChild([] {
    unsetenv("JOURNAL_STREAM");
    std::printf("%d", StandardErrorIsJournal() ? 1 : 0);
    std::fflush(stdout);
  });
  EXPECT_EQ(unset.Output, "0");
}

TEST(SystemLogTest, TimeStampIsLocalIso8601WithTheOffset) {
  auto r = RunInChild(
      [] {
        std::printf("%s", LocalTimeStamp().c_str());
        std::fflush(stdout);
      },
      {"TZ=EET-2"});
  EXPECT_TRUE(std::regex_match(r.Output, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+02:00)")))
      << r.Output;
}

TEST(SystemLogTest, LogFileIsAppendedToAndMadeWhenMissing) {
  test_support::TestFolder dir;
  test_support::WriteBytes(dir / "old.log", "old\n");
  for (const char* name : {"old.log", "new.log"}) {
    int dos_error = 0;
    int log = OpenLogFile(dir / name, &dos_error);
    ASSERT_GE(log, 0) << name << ": " << dos_error;
    EXPECT_TRUE(AppendToLogFile(log, "one\n"));
    EXPECT_TRUE(AppendToLogFile(log, "two\n"));
    close(log);
  }
  EXPECT_EQ(test_support::ReadBytes(dir / "old.log"), "old\none\ntwo\n");
  EXPECT_EQ(test_support::ReadBytes(dir / "new.log"), "one\ntwo\n");
  int dos_error = 0;
  EXPECT_EQ(OpenLogFile(dir / "no_such/zelta.log", &dos_error), -1);
  EXPECT_EQ(dos_error, kDosPathNotFound);
  EXPECT_EQ(OpenLogFile(dir.Path(), &dos_error), -1);
  EXPECT_EQ(dos_error, kDosAccessDenied);
}

}  // namespace
}  // namespace platform
