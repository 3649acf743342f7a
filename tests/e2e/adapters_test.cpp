// The mail-program adapters: the words zelta passes become the server's
// (sendmail) or UUCP's (uux) command line, and their status comes back. The
// inbound rmail is run here as uuxqt runs it; mail_server_test.cpp runs it
// through uuxqt itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// Records its arguments one a line and its standard input, then ends with
// the status in FAKE_STATUS.
const char kMessage[] = "Subject: test\nFrom x\n\nbody\n";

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
                      const std::vector<std::string>& args, const std::string& status = "0",
                      const std::string& message = kMessage,
                      const std::map<std::string, std::string>& more_env = {}) {
  e2e::TempFolder dir;
  e2e::WriteFile(dir / "fake", kRecorder);
  chmod((dir / "fake").c_str(), 0755);
  e2e::WriteFile(dir / "message", message);
  std::vector<std::string> argv = {std::string(ADAPTERS_DIR) + "/" + adapter};
  argv.insert(argv.end(), args.begin(), args.end());
  std::map<std::string, std::string> env = more_env;
  env.insert({{program_variable, dir / "fake"}, {"FAKE_DIR", dir.Path()}, {"FAKE_STATUS", status}});
  AdapterRun run;
  run.Result = e2e::Run(argv, dir.Path(), env, dir / "message");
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
      // The GATE domain makes the envelope sender the user's address.
      {{"--domain", "fido.example.org", "-i", "-Z", "-f", "ivan", "--", "a@b.example"},
       "-i\n-f\nivan@fido.example.org\n--\na@b.example\n"},
      {{"-D", "--domain", "fido.example.org", "-oi", "-i", "-Z", "-f", "ivan", "--", "a@b.example"},
       "-D\n-oi\n-i\n-f\nivan@fido.example.org\n--\na@b.example\n"},
      {{"--domain", "fido.example.org", "-i", "-Z", "-f", "ivan@else.example", "--", "a@b.example"},
       "-i\n-f\nivan@else.example\n--\na@b.example\n"},
  };
  for (const auto& c : cases) {
    AdapterRun run = RunAdapter("rmail-sendmail", "SENDMAIL", c.args);
    EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.Output;
    EXPECT_EQ(run.Args, c.sendmail_args);
    EXPECT_EQ(run.Input, "Subject: test\nFrom x\n\nbody\n");
  }
}

TEST(RmailUux, QueuesForTheHostWithTheSenderAndAFromLine) {
  const struct {
    std::vector<std::string> domain_words;
    std::string sender;
  } cases[] = {
      {{}, "ivan"},
      {{"--domain", "fido.example.org"}, "ivan@fido.example.org"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"gate"};
    args.insert(args.end(), c.domain_words.begin(), c.domain_words.end());
    args.insert(args.end(), {"-i", "-Z", "-f", "ivan", "--", "a@b.example", "c!d"});
    AdapterRun run = RunAdapter("rmail-uux", "UUX", args);
    EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.Output;
    EXPECT_EQ(run.Args, "-\n-r\n-a\n" + c.sender + "\ngate!rmail\n(a@b.example)\n(c!d)\n");
    EXPECT_TRUE(run.Input.starts_with("From " + c.sender + " ")) << run.Input;
    EXPECT_EQ(run.Input.find('\n'), run.Input.size() - sizeof(kMessage)) << run.Input;
    EXPECT_TRUE(run.Input.ends_with(std::string("\n") + kMessage)) << run.Input;
  }
}

// uuxqt runs it as "rmail RECIPIENT..." with UU_MACHINE naming the system
// the job came from.
TEST(UuxqtRmail, TakesTheFromLinesOffAndHandsTheMessageToTheServer) {
  const std::string date = " Tue Dec 22 09:00:00 2026";
  const std::string body = "Subject: s\n\n>From the body stays\nFrom this too\n";
  const struct {
    std::string from_lines;
    std::string uu_machine;
    std::string sender_words;
  } cases[] = {
      {"From ann@b.example.org" + date + " remote from hub\n", "hub", "-f\nann@b.example.org\n"},
      {"From ann" + date + " remote from hub\n", "hub", "-f\nhub!ann\n"},
      {"From ann" + date + "\n", "hub", "-f\nhub!ann\n"},
      {"From ann" + date + "\n", "", "-f\nann\n"},
      {"From x" + date + " remote from a\r\n>From ann" + date + " remote from b\r\n", "hub",
       "-f\na!b!ann\n"},
      {"", "hub", ""},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> env;
    if (!c.uu_machine.empty()) env["UU_MACHINE"] = c.uu_machine;
    AdapterRun run = RunAdapter("uuxqt/rmail", "SENDMAIL", {"ivan", "olga@fido.example.org"}, "0",
                                c.from_lines + body, env);
    EXPECT_EQ(run.Result.ExitCode, 0) << run.Result.Output;
    EXPECT_EQ(run.Args, "-i\n" + c.sender_words + "--\nivan\nolga@fido.example.org\n")
        << c.from_lines;
    EXPECT_EQ(run.Input, body) << c.from_lines;
  }
  // A message without a line end at its end keeps it so.
  EXPECT_EQ(
      RunAdapter("uuxqt/rmail", "SENDMAIL", {"ivan"}, "0", "From ann" + date + "\nbody").Input,
      "body");
}

TEST(Adapters, PassTheStatusThrough) {
  const std::vector<std::string> zelta_words = {"-i", "-Z", "-f", "ivan", "--", "a@b.example"};
  std::vector<std::string> uux_words = zelta_words;
  uux_words.insert(uux_words.begin(), "gate");
  for (const auto& [adapter, variable, args] :
       {std::tuple{"rmail-sendmail", "SENDMAIL", zelta_words},
        std::tuple{"rmail-uux", "UUX", uux_words},
        std::tuple{"uuxqt/rmail", "SENDMAIL", std::vector<std::string>{"ivan"}}}) {
    for (const char* status : {"0", "67", "75"})
      EXPECT_EQ(RunAdapter(adapter, variable, args, status).Result.ExitCode, std::stoi(status))
          << adapter;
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
      {"rmail-sendmail", "SENDMAIL", {"--domain", "-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-sendmail",
       "SENDMAIL",
       {"--domain", "a@b.example", "-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {}},
      {"rmail-uux", "UUX", {"-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {"a!b", "-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {"gate", "-i", "-Z", "-f", "ivan", "--"}},
      {"rmail-uux", "UUX", {"gate", "-i", "-Z", "-f"}},
      {"rmail-uux", "UUX", {"gate", "--domain", "", "-i", "-Z", "-f", "ivan", "--", "a@b.example"}},
      {"rmail-uux", "UUX", {"gate", "--domain"}},
      {"uuxqt/rmail", "SENDMAIL", {}},
      {"uuxqt/rmail", "SENDMAIL", {"ivan", "-oQqueue"}},
      {"uuxqt/rmail", "SENDMAIL", {""}},
  };
  for (const auto& c : cases) {
    AdapterRun run = RunAdapter(c.adapter, c.variable, c.args);
    EXPECT_EQ(run.Result.ExitCode, 64) << c.adapter << " " << c.args.size();
    EXPECT_TRUE(run.Result.Output.starts_with("usage: ")) << run.Result.Output;
    EXPECT_EQ(run.Args, "") << "the program must not run";
  }
}

}  // namespace
