#include "gateway/export/hand_to_rmail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/byte_files.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ReadBytes;
using test_support::RunInChild;
using test_support::TestFolder;
using test_support::WriteBytes;

common::ShortString S(const std::string& text) {
  return common::ShortString(std::string_view(text));
}

struct CommandCase {
  const char* name;
  const char* rmail_path;
  std::vector<std::string> recipients;
  std::string program;
  std::vector<std::string> args;
};

const CommandCase kCommandCases[] = {
    {"one address", "rmail", {"a@b.org"}, "rmail", {"-i", "-Z", "-f", "ivan", "--", "a@b.org"}},
    {"two addresses",
     "rmail",
     {"a@b.org", "c@d.org"},
     "rmail",
     {"-i", "-Z", "-f", "ivan", "--", "a@b.org", "c@d.org"}},
    {"words of the path go first",
     "C:\\UUPC\\RMAIL.EXE -v  -x",
     {"Ivan", "Petrov"},
     "C:\\UUPC\\RMAIL.EXE",
     {"-v", "-x", "-i", "-Z", "-f", "ivan", "--", "Ivan", "Petrov"}},
    {"a recipient with blanks stays one argument",
     "rmail",
     {"\"a b\"@x.org"},
     "rmail",
     {"-i", "-Z", "-f", "ivan", "--", "\"a b\"@x.org"}},
    {"shell characters stay arguments",
     "rmail",
     {"-t", ">x", "|y", ";z"},
     "rmail",
     {"-i", "-Z", "-f", "ivan", "--", "-t", ">x", "|y", ";z"}},
    {"no recipient", "rmail", {}, "rmail", {"-i", "-Z", "-f", "ivan", "--"}},
};

TEST(BuildRmailCommand, SplitsPathAndAddsRecipients) {
  for (const CommandCase& c : kCommandCases) {
    RmailCommand command = BuildRmailCommand(c.rmail_path, "ivan", c.recipients);
    EXPECT_EQ(command.Program, c.program) << c.name;
    EXPECT_EQ(command.Args, c.args) << c.name;
  }
}

// A mail program that records its arguments and input, then ends as told.
std::string WriteRecorder(const TestFolder& dir, const std::string& ending) {
  std::string script = dir / "rmail.sh";
  WriteBytes(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + (dir / "args") +
                         "\"\ncat > \"" + (dir / "input") + "\"\n" + ending + "\n");
  chmod(script.c_str(), 0755);
  return script;
}

TEST(HandToRmail, GivesArgumentsAndWorkFileAsInput) {
  TestFolder dir;
  std::string rmail = WriteRecorder(dir, "exit 0");
  WriteBytes(dir / "work.uu", "To: a@b.org\r\n\r\nbody\r\n");
  RmailAnswer answer =
      HandToRmail(S(rmail), dir / "work.uu", "ivan", {"a@b.org", "$(touch", "x)"}, 0);
  EXPECT_EQ(answer.Verdict, RmailVerdict::kHandedOver);
  EXPECT_EQ(answer.Failure, "");
  EXPECT_EQ(ReadBytes(dir / "args"), "-i\n-Z\n-f\nivan\n--\na@b.org\n$(touch\nx)\n");
  EXPECT_EQ(ReadBytes(dir / "input"), "To: a@b.org\r\n\r\nbody\r\n");
}

// Every kind of answer: what becomes of the message, the console line (UTF-8
// here), the reason a returned message gives and whether a retry mends it.
// The DOS form of a host path: backslashes and upper case.
std::string DosForm(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path;
}

TEST(ShownRmailPath, HostPathOfTheProgramThenItsWords) {
  TestFolder dir;
  mkdir((dir / "uupc").c_str(), 0755);
  WriteBytes(dir / "uupc/rmail", "");
  const std::string cases[][2] = {
      {DosForm(dir / "uupc/rmail") + "  -v -x", dir / "uupc/rmail -v -x"},
      {"X:\\NO\\RMAIL.EXE", "/NO/rmail.exe"},
      {"rmail -v", "rmail -v"},
      {"", ""},
  };
  for (const auto& [rmail_path, shown] : cases)
    EXPECT_EQ(ShownRmailPath(S(rmail_path)), shown) << rmail_path;
}

TEST(HandToRmail, SortsTheAnswers) {
  TestFolder dir;
  WriteBytes(dir / "work.uu", "x\r\n");
  const std::string missing = dir / "nothing/rmail";
  const std::string not_executable = dir / "work.uu";
  const std::string no_user = WriteRecorder(dir, "echo 'a@b: user unknown' >&2; exit 67");
  const std::string sleeper = "sh -c sleep${IFS}5";
  struct Case {
    std::string rmail_path;
    int timeout;
    RmailVerdict verdict;
    std::string failure, reason, error_output;
    bool retry_mends;
  };
  const RmailVerdict kNotNow = RmailVerdict::kNotNow;
  const RmailVerdict kRefused = RmailVerdict::kRefused;
  const Case cases[] = {
      {missing, 0, kNotNow, "Как запустить " + missing + " (Ошибка #2)?", "Ошибка запуска #2", "",
       false},
      {not_executable, 0, kNotNow, "Как запустить " + not_executable + " (Ошибка #5)?",
       "Ошибка запуска #5", "", false},
      {"", 0, kNotNow, "Как запустить  (Ошибка #2)?", "Ошибка запуска #2", "", false},
      {DosForm(not_executable), 0, kNotNow, "Как запустить " + not_executable + " (Ошибка #5)?",
       "Ошибка запуска #5", "", false},
      {no_user, 0, kRefused, "Как отправить через " + no_user + " (Код #67)? (адресат неизвестен)",
       "Код #67 (адресат неизвестен)", "a@b: user unknown\n", false},
      {"sh -c exit${IFS}65", 0, kRefused,
       "Как отправить через sh -c exit${IFS}65 (Код #65)? (ошибка в данных письма)",
       "Код #65 (ошибка в данных письма)", "", false},
      {"sh -c exit${IFS}68", 0, kRefused,
       "Как отправить через sh -c exit${IFS}68 (Код #68)? (узел неизвестен)",
       "Код #68 (узел неизвестен)", "", false},
      {"sh -c exit${IFS}77", 0, kRefused,
       "Как отправить через sh -c exit${IFS}77 (Код #77)? (нет прав)", "Код #77 (нет прав)", "",
       false},
      {"sh -c exit${IFS}75", 0, kNotNow,
       "Как отправить через sh -c exit${IFS}75 (Код #75)? (временная ошибка, повторить позже)",
       "Код #75 (временная ошибка, повторить позже)", "", true},
      {"sh -c exit${IFS}69", 0, kNotNow,
       "Как отправить через sh -c exit${IFS}69 (Код #69)? (служба недоступна)",
       "Код #69 (служба недоступна)", "", false},
      {"sh -c exit${IFS}3", 0, kNotNow, "Как отправить через sh -c exit${IFS}3 (Код #3)?", "Код #3",
       "", false},
      {"sh -c kill${IFS}-TERM${IFS}$$", 0, kNotNow,
       "Как отправить через sh -c kill${IFS}-TERM${IFS}$$ (Код #143)? (завершена сигналом 15)",
       "Код #143 (завершена сигналом 15)", "", false},
      {sleeper, 1, kNotNow, "Как отправить через " + sleeper + "? (не закончила работу за 1 с)",
       "не закончила работу за 1 с", "", true},
  };
  for (const Case& c : cases) {
    std::string output;
    RmailAnswer answer;
    auto r = RunInChild(
        [&] {
          // The mail program's standard error onto our output, where it is seen.
          dup2(STDOUT_FILENO, STDERR_FILENO);
          answer = HandToRmail(S(c.rmail_path), dir / "work.uu", "ivan", {"a@b"}, c.timeout);
          platform::ConsoleWriteLine(answer.Failure);
          platform::ConsoleWriteLine(answer.Reason);
          platform::ConsoleWrite(answer.ErrorOutput);
          platform::ConsoleWriteLine(std::to_string(static_cast<int>(answer.Verdict)) +
                                     (answer.RetryMends ? " mends" : ""));
        },
        {"LC_ALL=C"});
    EXPECT_EQ(r.ExitCode, 0) << c.rmail_path;
    EXPECT_EQ(r.Output, c.error_output + c.failure + "\n" + c.reason + "\n" + c.error_output +
                            std::to_string(static_cast<int>(c.verdict)) +
                            (c.retry_mends ? " mends" : "") + "\n")
        << c.rmail_path;
  }
}

}  // namespace
}  // namespace zelta
