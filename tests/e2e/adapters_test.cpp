// The mail-program adapters: the words zelta passes become the server's
// (sendmail) or UUCP's (uux) command line, and their status comes back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// Records its arguments one a line and its standard input, then ends with
// the status in FAKE_STATUS.
const char kRecorder[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$FAKE_DIR/args\"\n"
    "cat > \"$FAKE_DIR/in\"\n"
    "exit \"${FAKE_STATUS:-0}\"\n";

struct AdapterRun {
  e2e::RunResult Result;
  std::string Args;
  std::string Input;
};

AdapterRun RunAdapter(const std::string& adapter, const std::string& program_variable,
                      const std::vector<std::string>& args, const std::string& status = "0") {
  e2e::TempFolder dir;
  e2e::WriteFile(dir / "fake", kRecorder);
  chmod((dir / "fake").c_str(), 0755);
  e2e::WriteFile(dir / "message", "Subject: test\nFrom x\n\nbody\n");
  std::vector<std::string> argv = {std::string(ADAPTERS_DIR) + "/" + adapter};
  argv.insert(argv.end(), args.begin(), args.end());
  AdapterRun run;
  run.Result = e2e::Run(
      argv, dir.Path(),
      {{program_variable, dir / "fake"}, {"FAKE_DIR", dir.Path()}, {"FAKE_STATUS", status}},
      dir / "message");
  if (e2e::Exists(dir / "args")) run.Args = e2e::ReadFile(dir / "args");
  if (e2e::Exists(dir / "in")) run.Input = e2e::ReadFile(dir / "in");
  return run;
}

TEST(RmailSendmail, DropsTheUnknownOptionAndKeepsTheServersOwn) {
  const struct {
    std::vector<std::string> args;
    std::string sendmail_args;
  } cases[] = {
      {{"-i", "-Z", "-f", "ivan", "--", "a@b.example"}, "-i\n-f\nivan\n--\na@b.example\n"},
      {{"-D", "-oi", "-i", "-Z", "-f", "ivan", "--", "a@b.example", "-c@d.example"},
       "-D\n-oi\n-i\n-f\nivan\n--\na@b.example\n-c@d.example\n"},
  };
  for (const auto& c : cases) {
    AdapterRun run = RunAdapter("rmail-sendmail", "SENDMAIL", c.args);
    EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.Output;
    EXPECT_EQ(run.Args, c.sendmail_args);
    EXPECT_EQ(run.Input, "Subject: test\nFrom x\n\nbody\n");
  }
}

TEST(RmailUux, QueuesForTheHostWithTheSenderAndAFromLine) {
  AdapterRun run = RunAdapter("rmail-uux", "UUX",
                              {"gate", "-i", "-Z", "-f", "ivan", "--", "a@b.example", "c!d"});
  EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.Output;
  EXPECT_EQ(run.Args, "-\n-r\n-a\nivan\ngate!rmail\n(a@b.example)\n(c!d)\n");
  EXPECT_TRUE(run.Input.starts_with("From ivan ")) << run.Input;
  EXPECT_NE(run.Input.find("\nSubject: test\nFrom x\n\nbody\n"), std::string::npos) << run.Input;
}

TEST(Adapters, PassTheStatusThrough) {
  for (const auto& [adapter, variable, first] :
       {std::tuple{"rmail-sendmail", "SENDMAIL", ""}, std::tuple{"rmail-uux", "UUX", "gate"}}) {
    std::vector<std::string> args = {"-i", "-Z", "-f", "ivan", "--", "a@b.example"};
    if (*first != '\0') args.insert(args.begin(), first);
    EXPECT_EQ(RunAdapter(adapter, variable, args, "75").Result.ExitCode, 75) << adapter;
  }
}

TEST(Adapters, RefuseAnotherShapeWithUsage) {
  const struct {
    const char* adapter;
    const char* variable;
    std::vector<std::string> args;
  } cases[] = {
      {"rmail-sendmail", "SENDMAIL", {}},
      {"rmail-sendmail", "SENDMAIL", {"-i", "-Z", "-f", "ivan", "--"}},
      {"rmail-sendmail", "SENDMAIL", {"-i", "-Z", "--", "a@b.example"}},
      {"rmail-sendmail", "SENDMAIL", {"-i", "-x", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {}},
      {"rmail-uux", "UUX", {"-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {"a!b", "-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {"gate", "-i", "-Z", "-f", "ivan", "--"}},
      {"rmail-uux", "UUX", {"gate", "-i", "-Z", "-f"}},
  };
  for (const auto& c : cases) {
    AdapterRun run = RunAdapter(c.adapter, c.variable, c.args);
    EXPECT_EQ(run.Result.ExitCode, 64) << c.adapter << " " << c.args.size();
    EXPECT_TRUE(run.Result.Output.starts_with("usage: ")) << run.Result.Output;
    EXPECT_EQ(run.Args, "") << "the program must not run";
  }
}

}  // namespace
