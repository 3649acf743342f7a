#include "gateway/export/hand_to_rmail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/fatal_error.h"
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

// HandToRmail with its failure made fatal, as the export does.
void HandOver(const std::string& rmail, const std::string& work_file,
              const std::vector<std::string>& recipients) {
  std::string failure = HandToRmail(S(rmail), work_file, "ivan", recipients);
  if (!failure.empty()) common::FatalError(failure);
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
  auto result = RunInChild([&] { HandOver(rmail, dir / "work.uu", {"a@b.org", "$(touch", "x)"}); });
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Output, "");
  EXPECT_EQ(ReadBytes(dir / "args"), "-i\n-Z\n-f\nivan\n--\na@b.org\n$(touch\nx)\n");
  EXPECT_EQ(ReadBytes(dir / "input"), "To: a@b.org\r\n\r\nbody\r\n");
}

TEST(HandToRmail, FailuresAreFatalWithTheirNumber) {
  TestFolder dir;
  WriteBytes(dir / "work.uu", "x\r\n");
  struct Case {
    std::string rmail_path;
    std::string message;
  };
  const std::string missing = dir / "nothing/rmail";
  const std::string status3 = WriteRecorder(dir, "exit 3");
  const std::string not_executable = dir / "work.uu";
  const Case cases[] = {
      {missing, "Как запустить " + missing + " (Ошибка #2)?\n"},
      {not_executable, "Как запустить " + not_executable + " (Ошибка #5)?\n"},
      {"no-such-rmail-program", "Как запустить no-such-rmail-program (Ошибка #2)?\n"},
      {"", "Как запустить  (Ошибка #2)?\n"},
      {status3, "Как отправить через " + status3 + " (Код #3)?\n"},
      {"sh -c kill${IFS}-TERM${IFS}$$",
       "Как отправить через sh -c kill${IFS}-TERM${IFS}$$ (Код #143)?\n"},
  };
  for (const Case& c : cases) {
    auto result = RunInChild([&] { HandOver(c.rmail_path, dir / "work.uu", {"a@b"}); });
    EXPECT_EQ(result.ExitCode, 1) << c.rmail_path;
    EXPECT_EQ(result.Output, c.message) << c.rmail_path;
  }
}

}  // namespace
}  // namespace zelta
