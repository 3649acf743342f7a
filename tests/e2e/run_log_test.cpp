// zelta's LOG: the lines of a LOG file after a run of both directions, the
// priorities of what waits, a file that cannot be opened, and the journal's
// prefixes on standard error without a LOG.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/import_gate.h"
#include "tests/support/packet_bytes.h"

namespace {

using test_support::PacketBytes;
using test_support::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};

TestMessage Netmail(const std::string& to, const std::string& msgid) {
  TestMessage m;
  m.Text = "\x01MSGID: 2:5020/1234.1 " + msgid + "\rTO: " + to + "\rtext for " + to + "\r";
  return m;
}

// Two mails (the second one refused for good when refusing is asked for)
// and an article of fido.talk.
std::string OutboundPacket() {
  TestMessage echo;
  echo.ToName = "All";
  echo.Text = "AREA:TALK\r\x01MSGID: 2:5020/1234.1 0000000c\rarticle text\r";
  return PacketBytes(
      kIvan, kGate,
      {Netmail("p-1@example.org", "0000000a"), Netmail("p-2@example.org", "0000000b"), echo});
}

const char kMailbox[] =
    "From olga@example.org Tue Dec 22 09:00:00 2026\n"
    "From: Olga <olga@example.org>\n"
    "To: ivan@gate.example.org\n"
    "Subject: hello\n"
    "Message-ID: <m1@example.org>\n"
    "\n"
    "mail text\n"
    "\n"
    "From news@srv.example.org Tue Dec 22 09:01:00 2026\n"
    "From: petr@example.org\n"
    "Newsgroups: fido.talk\n"
    "Subject: news\n"
    "Message-ID: <n1@example.org>\n"
    "\n"
    "news text\n";

// The gate with ivan's packet and mailbox in place and LOG naming log_line.
struct LoggedGate {
  explicit LoggedGate(const std::string& log_line = "")
      : g(log_line.empty() ? "" : "LOG " + log_line + "\n") {
    e2e::WriteFile(g.dir / "ivan_out/a.pkt", OutboundPacket());
    e2e::WriteFile(g.Box("ivan"), kMailbox);
  }
  std::string Log() const { return g.dir / "zelta.log"; }
  e2e::RunResult Run(const std::map<std::string, std::string>& env,
                     const std::string& parameter = "OutIn") {
    return e2e::RunOnFakeClock(g.dir.Path(), parameter, env);
  }
  import_gate::Gateway g;
};

const std::map<std::string, std::string> kRefuseP2 = {{"STAND_IN_STATUS", "67"},
                                                      {"STAND_IN_ONLY_FOR", "p-2@example.org"}};

// Runs its words with standard error on the file $0 and JOURNAL_STREAM naming
// that file, with $JOURNAL_SUFFIX after its inode (a digit names another).
const char kJournalScript[] =
    "exec 2>\"$0\"; JOURNAL_STREAM=$(stat -c %d:%i \"$0\")$JOURNAL_SUFFIX exec \"$@\"";

// The lines of a log with the time stamps and the run's folder masked.
std::vector<std::string> MaskedLines(const std::string& log, const std::string& folder) {
  std::vector<std::string> lines;
  const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00 )");
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "a record without its line end";
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    line = std::regex_replace(line, stamp, "STAMP ");
    line = std::regex_replace(line, std::regex(R"([0-9a-f]{8}\.pkt)"), "NAME.pkt");
    for (std::size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
      line.replace(at, folder.size(), "DIR");
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(ZeltaLog, FileHasALinePerMessageAndPerProblem) {
  LoggedGate gate("../zelta.log");
  LoggedGate unlogged;
  e2e::RunResult r = gate.Run(kRefuseP2);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The console is the same with a LOG as without.
  e2e::RunResult plain = unlogged.Run(kRefuseP2);
  EXPECT_EQ(plain.ExitCode, 0) << plain.Output;
  const std::string dir = gate.g.dir.Path();
  // Returns are named after the clock.
  const std::regex name(R"([0-9a-f]{8}\.pkt)");
  EXPECT_EQ(
      std::regex_replace(std::regex_replace(r.Output, std::regex(dir), "DIR"), name, "NAME"),
      std::regex_replace(std::regex_replace(plain.Output, std::regex(unlogged.g.dir.Path()), "DIR"),
                         name, "NAME"));

  const std::string id = "message-id=\"<MSGID_2=3A5020=2F1234.1_0000000";
  const std::string ivan = "from=\"Ivan Petrov <ivan@gate.example.org>\" ";
  const std::vector<std::string> expected = {
      "STAMP info out login=\"ivan\" msgid=\"2:5020/1234.1 0000000a\" " + id +
          "a@gate.example.org>\" " + ivan +
          "to=\"p-1@example.org\" bytes=233 result=\"handed over\"",
      "STAMP notice Как отправить через DIR/uucp/rmail (Код #67)? (адресат неизвестен)",
      "STAMP notice Письмо возвращено отправителю: DIR/zelta.seq.ret/NAME.pkt",
      "STAMP notice return login=\"ivan\" msgid=\"2:5020/1234.1 0000000b\" " + id +
          "b@gate.example.org>\" " + ivan +
          "to=\"p-2@example.org\" bytes=233 result=\"refused for good: Код #67 (адресат "
          "неизвестен)\"",
      "STAMP info out login=\"ivan\" msgid=\"2:5020/1234.1 0000000c\" " + id +
          "c@gate.example.org>\" " + ivan +
          "newsgroups=\"fido.talk\" bytes=248 result=\"handed over\"",
      "STAMP info in login=\"ivan\" msgid=\"<m1@example.org> f19f7cc6\" "
      "message-id=\"<m1@example.org>\" from=\"Olga <olga@example.org>\" "
      "to=\"ivan@gate.example.org\" bytes=219 result=\"imported into DIR/in/NAME.pkt\"",
      "STAMP info in login=\"ivan\" msgid=\"<n1@example.org> 3849ca17\" "
      "message-id=\"<n1@example.org>\" from=\"petr@example.org\" newsgroups=\"fido.talk\" "
      "bytes=259 result=\"imported into DIR/in/NAME.pkt\"",
  };
  EXPECT_EQ(MaskedLines(e2e::ReadFile(gate.Log()), dir), expected);
  // The bytes of a mail are those the mail program got.
  std::vector<std::size_t> sizes;
  for (const std::string& mail : e2e::ListFolder(gate.g.dir / "spool"))
    if (mail.ends_with(".mail"))
      sizes.push_back(e2e::ReadFile(gate.g.dir / ("spool/" + mail)).size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{233, 248}));
  // A second run appends; it has nothing to do.
  gate.Run(kRefuseP2);
  EXPECT_EQ(MaskedLines(e2e::ReadFile(gate.Log()), dir), expected);
}

// With a CHARSET the import runs on threads of its own; the records are the
// same, in the mailbox's order (the CHRS kludge makes each message longer).
TEST(ZeltaLog, ImportRecordsAreTheSameWithACharset) {
  std::vector<std::string> lines[2];
  for (int charset = 0; charset < 2; ++charset) {
    LoggedGate gate(charset ? "../zelta.log\nCHARSET UTF-8" : "../zelta.log");
    e2e::RunResult r = gate.Run({}, "IN");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    for (const std::string& line : MaskedLines(e2e::ReadFile(gate.Log()), gate.g.dir.Path()))
      lines[charset].push_back(std::regex_replace(line, std::regex(" bytes=\\d+ "), " bytes=N "));
  }
  EXPECT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
}

// Each answer of the mail program gives its lines the priority of the status
// it leaves: waiting for a later run is a warning, the operator's an error.
TEST(ZeltaLog, PriorityFollowsTheStatusALineGives) {
  struct Case {
    const char* status;
    int exit_code;
    std::vector<std::string> priorities;  // of the lines, in order
  };
  for (const Case& c : {Case{"75", 75, {"warning", "warning"}}, Case{"1", 1, {"err", "err"}},
                        Case{"67", 0, {"notice", "notice", "notice", "info", "info"}}}) {
    LoggedGate gate("../zelta.log");
    e2e::RunResult r =
        gate.Run({{"STAND_IN_STATUS", c.status}, {"STAND_IN_ONLY_FOR", "p-1@example.org"}}, "OUT");
    EXPECT_EQ(r.ExitCode, c.exit_code) << r.Output;
    std::vector<std::string> priorities;
    for (const std::string& line : MaskedLines(e2e::ReadFile(gate.Log()), gate.g.dir.Path()))
      priorities.push_back(line.substr(6, line.find(' ', 6) - 6));
    EXPECT_EQ(priorities, c.priorities) << c.status;
  }
}

TEST(ZeltaLog, FileThatCannotBeOpenedIsALineAndTheRunGoesOn) {
  LoggedGate gate("../no_such/zelta.log");
  e2e::RunResult r = gate.Run({}, "OUT");
  EXPECT_EQ(r.ExitCode, 1) << r.Output;
  // A relative LOG is taken from the working folder, and named as a whole.
  EXPECT_EQ(
      r.Output.find("ZELTA  Версия 2.9\n\nКак открыть " + (gate.g.dir / "run") +
                    "/../no_such/zelta.log? (No such file or directory)\nИз Fido в INTERNET\n"),
      0u)
      << r.Output;
  std::size_t mails = 0;
  for (const std::string& name : e2e::ListFolder(gate.g.dir / "spool"))
    mails += name.ends_with(".mail");
  EXPECT_EQ(mails, 3u);
}

// Standard error is a file that JOURNAL_STREAM names (or, to compare, does
// not): the failures at err and warning go there with the journal's level.
TEST(ZeltaLog, WithoutLogTheJournalGetsErrorsAndWarnings) {
  std::string consoles[2];
  for (int named = 0; named < 2; ++named) {
    LoggedGate gate;
    std::map<std::string, std::string> env = e2e::GateEnvironment(gate.g.dir.Path());
    env["STAND_IN_STATUS"] = "75";
    env["STAND_IN_ONLY_FOR"] = "p-2@example.org";
    env["JOURNAL_SUFFIX"] = named ? "" : "0";
    const std::string err = gate.g.dir / "stderr";
    e2e::RunResult r =
        e2e::Run({"sh", "-c", kJournalScript, err, ZELTA_BIN, "OutIn"}, gate.g.dir / "run", env);
    EXPECT_EQ(r.ExitCode, 75) << r.Output;
    consoles[named] = std::regex_replace(r.Output, std::regex(gate.g.dir.Path()), "DIR");
    const std::string rmail = gate.g.dir / "uucp/rmail";
    EXPECT_EQ(e2e::ReadFile(err),
              named
                  ? "<4>Как отправить через " + rmail +
                        " (Код #75)? (временная ошибка, повторить позже)\n"
                        "<4>out login=\"ivan\" msgid=\"2:5020/1234.1 0000000b\" "
                        "message-id=\"<MSGID_2=3A5020=2F1234.1_0000000b@gate.example.org>\" "
                        "from=\"Ivan Petrov <ivan@gate.example.org>\" to=\"p-2@example.org\" "
                        "bytes=233 result=\"waits: Код #75 (временная ошибка, повторить позже)\"\n"
                  : "")
        << named;
  }
  EXPECT_EQ(consoles[0], consoles[1]);
}

// A configuration that stops the run before any work is an error of the
// journal too.
TEST(ZeltaLog, ConfigurationErrorReachesTheJournal) {
  e2e::TempFolder dir;  // holds no configuration
  const std::string err = dir / "stderr";
  e2e::RunResult r = e2e::Run({"sh", "-c", kJournalScript, err, ZELTA_BIN, "OUT"}, dir.Path(),
                              {{"ZELTA", dir.Path()}, {"JOURNAL_SUFFIX", ""}});
  EXPECT_EQ(r.ExitCode, 1) << r.Output;
  const std::string line =
      "Что-то случилось с .CFG: ZELTA.CFG не найден, искал в " + dir.Path() + "/\n";
  EXPECT_EQ(r.Output, "ZELTA  Версия 2.9\n\n" + line);
  EXPECT_EQ(e2e::ReadFile(err), "<3>" + line);
}

}  // namespace
