#include "gateway/run_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "common/cp866.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using test_support::RunInChild;

TEST(RunLog, MessageRecordIsOneLineOfQuotedValues) {
  struct Case {
    const char* name;
    MessageRecord record;
    std::string text;
  };
  const Case cases[] = {
      {"mail handed over",
       {"out", "ivan", "2:5020/1234.1 0000abcd", "<MSGID_2_5020_1234.1_0000abcd@gate.example.org>",
        "Ivan Petrov <ivan@gate.example.org>", "a@example.org", false, 412, "handed over"},
       "out login=\"ivan\" msgid=\"2:5020/1234.1 0000abcd\" "
       "message-id=\"<MSGID_2_5020_1234.1_0000abcd@gate.example.org>\" "
       "from=\"Ivan Petrov <ivan@gate.example.org>\" to=\"a@example.org\" bytes=412 "
       "result=\"handed over\""},
      {"news names its groups",
       {"in", "olga", "", "<1@news>", "o@example.org", "fido.talk,su.general", true, 7,
        "imported into /in/0b8b5f80.pkt"},
       "in login=\"olga\" msgid=\"\" message-id=\"<1@news>\" from=\"o@example.org\" "
       "newsgroups=\"fido.talk,su.general\" bytes=7 result=\"imported into /in/0b8b5f80.pkt\""},
      {"quotes, backslashes and line ends cannot break the line",
       {"return", "ivan", "", "", "\"Ivan\" <i\\v@x>", "a@b\r\n c@d", false, 0,
        "refused for good: x\ty"},
       "return login=\"ivan\" msgid=\"\" message-id=\"\" from=\"\\\"Ivan\\\" <i\\\\v@x>\" "
       "to=\"a@b   c@d\" bytes=0 result=\"refused for good: x y\""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMessageRecord(c.record), c.text) << c.name;
}

TEST(RunLog, TextIsUtf8OfTheCp866) {
  EXPECT_EQ(LogText("Как удалить /a/b? (Permission denied)"_cp866),
            "Как удалить /a/b? (Permission denied)");
  EXPECT_EQ(LogText("Ничего ╔"_cp866), "Ничего ╔");
  EXPECT_EQ(LogText("plain ascii"), "plain ascii");
}

TEST(RunLog, FileAndJournalLinesCarryThePriority) {
  struct Case {
    LogPriority priority;
    const char* file_line;
    const char* journal_line;
  };
  for (const Case& c : {Case{LogPriority::kErr, "STAMP err текст\n", "<3>текст\n"},
                        Case{LogPriority::kWarning, "STAMP warning текст\n", "<4>текст\n"},
                        Case{LogPriority::kNotice, "STAMP notice текст\n", "<5>текст\n"},
                        Case{LogPriority::kInfo, "STAMP info текст\n", "<6>текст\n"}}) {
    EXPECT_EQ(FormatFileLine("STAMP", c.priority, "текст"), c.file_line);
    EXPECT_EQ(FormatJournalLine(c.priority, "текст"), c.journal_line);
  }
}

// One failure line of each priority and a message record, written in a
// child with the log set up as named; the console must not change.
void WriteOneOfEach(const std::string& setting) {
  common::Failure failure;
  if (!OpenRunLog(common::ShortString(setting), &failure)) std::exit(9);
  ShowFailure(LogPriority::kErr, "ошибка"_cp866);
  ShowFailure(LogPriority::kWarning, "ждёт"_cp866);
  ShowFailure(LogPriority::kNotice, "возвращено"_cp866);
  MessageRecord record;
  record.Direction = "out";
  record.Result = "handed over";
  LogMessage(LogPriority::kInfo, record);
}

const char kConsole[] = "ошибка\nждёт\nвозвращено\n";

TEST(RunLog, FileGetsEveryLineWithStampAndPriority) {
  test_support::TestFolder dir;
  const std::string log = dir / "zelta.log";
  auto r = RunInChild([&] { WriteOneOfEach(log); }, {"TZ=UTC"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kConsole);
  const std::string written =
      std::regex_replace(test_support::ReadBytes(log),
                         std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00 )"), "STAMP ");
  EXPECT_EQ(written,
            "STAMP err ошибка\nSTAMP warning ждёт\nSTAMP notice возвращено\n"
            "STAMP info out login=\"\" msgid=\"\" message-id=\"\" from=\"\" to=\"\" bytes=0 "
            "result=\"handed over\"\n");
}

TEST(RunLog, FileThatCannotBeOpenedIsNamedWithTheReason) {
  test_support::TestFolder dir;
  common::Failure failure;
  EXPECT_FALSE(OpenRunLog(common::ShortString(dir / "no_such/zelta.log"), &failure));
  EXPECT_EQ(LogText(failure.Message),
            "Как открыть " + (dir / "no_such/zelta.log") + "? (No such file or directory)");
  EXPECT_EQ(failure.DosError, 3);
}

// Without LOG the journal gets the err and warning lines on standard error,
// and nothing goes there when standard error is something else.
TEST(RunLog, JournalOnStandardErrorGetsErrorsAndWarningsOnly) {
  for (bool journal : {true, false}) {
    test_support::TestFolder dir;
    const std::string err = dir / "stderr";
    auto r = RunInChild([&] {
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) std::exit(8);
      struct stat info;
      fstat(STDERR_FILENO, &info);
      const std::string stream =
          std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino + (journal ? 0 : 1));
      setenv("JOURNAL_STREAM", stream.c_str(), 1);
      StartRunLog();
      WriteOneOfEach("");
    });
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, kConsole);
    EXPECT_EQ(test_support::ReadBytes(err), journal ? "<3>ошибка\n<4>ждёт\n" : "") << journal;
  }
}

}  // namespace
}  // namespace zelta
