// Message identity across runs and directions: MSGID and Message-ID turn
// into each other, replies keep their threads, and no run repeats an id.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

using test_support::ParsedMessage;
using test_support::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};

struct Gateway {
  e2e::TempFolder dir;

  Gateway() {
    for (const char* folder : {"run", "tmp", "spool", "in", "out", "uucp/mail/boxes"})
      std::filesystem::create_directories(dir / folder);
    const std::string rmail = e2e::LinkStandInRmail(dir.Path());
    e2e::WriteFile(dir / "ZELTA.CFG",
                   e2e::GateConfigHead("2:5020/1234.0", rmail) +
                       "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " + (dir / "out") +
                       "\n"
                       "AREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\n"
                       "AREA BADMAIL BAD\n");
  }
  // The clock is the same at the start of every run: only the serial store
  // keeps the runs' identifiers apart.
  std::map<std::string, std::string> Env() const { return e2e::GateEnvironment(dir.Path()); }
  e2e::RunResult Run(const std::string& parameter) {
    return e2e::RunOnFakeClock(dir.Path(), parameter);
  }
  void Outbound(const std::vector<TestMessage>& messages, const std::string& name = "1.pkt") {
    e2e::WriteFile(dir / ("out/" + name), test_support::PacketBytes(kIvan, kGate, messages));
  }
  void Mailbox(const std::string& bytes) { e2e::WriteFile(dir / "uucp/mail/boxes/ivan", bytes); }
  // The mails handed to the mail program, in order.
  std::vector<std::string> Mails() const {
    std::vector<std::string> mails;
    for (const std::string& name : e2e::ListFolder(dir / "spool"))
      if (name.ends_with(".mail")) mails.push_back(e2e::ReadFile(dir / ("spool/" + name)));
    return mails;
  }
  // The messages of every packet in the in folder, packets in name order.
  std::vector<ParsedMessage> Imported() const {
    std::vector<ParsedMessage> all;
    for (const std::string& name : e2e::ListFolder(dir / "in")) {
      auto parsed = test_support::ParsePacket(e2e::ReadFile(dir / ("in/" + name)));
      all.insert(all.end(), parsed.Messages.begin(), parsed.Messages.end());
    }
    return all;
  }
};

TestMessage Message(const std::string& text) {
  TestMessage m;
  m.Text = text;
  return m;
}

// The value of a header line of a mail ("" when missing).
std::string HeaderValue(const std::string& mail, const std::string& name) {
  const std::string key = name + ": ";
  std::size_t start = mail.starts_with(key) ? 0 : mail.find("\n" + key);
  if (start == std::string::npos) return "";
  start = mail.find(key, start) + key.size();
  return mail.substr(start, mail.find_first_of("\r\n", start) - start);
}

// The value of the first kludge of that name ("" when missing).
std::string Kludge(const ParsedMessage& m, const std::string& name) {
  for (const std::string& line : m.Lines)
    if (line.starts_with("\x01" + name + ": ")) return line.substr(name.size() + 3);
  return "";
}

// A mail of the spool made into a mailbox message as the news server or a
// mail reader would send it back.
std::string Returned(const std::string& mail) {
  std::string text = "From news@srv.example.org Tue Dec 22 10:00:00 2026\n";
  for (char c : mail)
    if (c != '\r') text += c;
  return text + "\n";
}

TEST(Identity, OutThenInGivesTheOriginalMsgidBack) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  g.Outbound({Message("AREA:TALK\r\x01MSGID: 2:5020/1234.1 0000abcd\rAn article\r"),
              Message("\x01MSGID: 2:5020/1234.1@fidonet 0000abce\rTO: ann@b.org\r\rA mail\r")});
  ASSERT_EQ(g.Run("OUT").ExitCode, 0);
  std::vector<std::string> mails = g.Mails();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(HeaderValue(mails[0], "Message-Id"),
            "<MSGID_2=3A5020=2F1234.1_0000abcd@gate.example.org>");
  EXPECT_EQ(HeaderValue(mails[1], "Message-Id"),
            "<MSGID_2=3A5020=2F1234.1=40fidonet_0000abce@gate.example.org>");

  g.Mailbox(Returned(mails[0]) + Returned(mails[1]));
  e2e::RunResult in = g.Run("IN");
  ASSERT_EQ(in.ExitCode, 0) << in.Output;
  std::vector<ParsedMessage> back = g.Imported();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Lines[0], "AREA:TALK");
  EXPECT_EQ(Kludge(back[0], "MSGID"), "2:5020/1234.1 0000abcd");
  EXPECT_EQ(Kludge(back[1], "MSGID"), "2:5020/1234.1@fidonet 0000abce");
}

TEST(Identity, FidoRepliesPointAtTheirParentsMessageId) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  g.Outbound({Message("AREA:TALK\r\x01MSGID: 2:5020/1234.1 00000001\rParent\r"),
              Message("AREA:TALK\r\x01MSGID: 2:5020/1234.1 00000002\r"
                      "\x01REPLY: 2:5020/1234.1 00000001\rEcho reply\r"),
              Message("\x01MSGID: 2:5020/1234.1 00000003\r"
                      "\x01REPLY: <p@b.org> 1234abcd\rTO: ann@b.org\r\rMail reply\r")});
  ASSERT_EQ(g.Run("OUT").ExitCode, 0);
  std::vector<std::string> mails = g.Mails();
  ASSERT_EQ(mails.size(), 3u);
  // Readers thread news and mail by either header: both are written.
  EXPECT_EQ(HeaderValue(mails[1], "References"), HeaderValue(mails[0], "Message-Id"));
  EXPECT_EQ(HeaderValue(mails[1], "In-Reply-To"), HeaderValue(mails[0], "Message-Id"));
  EXPECT_EQ(HeaderValue(mails[2], "In-Reply-To"), "<p@b.org>");
  EXPECT_EQ(HeaderValue(mails[2], "References"), "<p@b.org>");
  EXPECT_EQ(HeaderValue(mails[0], "References"), "");
  EXPECT_EQ(HeaderValue(mails[0], "In-Reply-To"), "");
}

TEST(Identity, ImportedRepliesCarryTheMsgidTheirParentGot) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  g.Mailbox(
      "From a\nFrom: a@x.org\nNewsgroups: fido.talk\nSubject: s\nMessage-ID: <p@x.org>\n\nP\n\n"
      "From b\nFrom: b@x.org\nNewsgroups: fido.talk\nSubject: Re: s\nMessage-ID: <r@x.org>\n"
      "References: <old@x.org>\n <p@x.org>\n\nR\n\n"
      "From c\nFrom: c@x.org\nSubject: mail\nMessage-ID: <m@x.org>\n\nM\n\n"
      "From d\nFrom: d@x.org\nSubject: Re: mail\nIn-Reply-To: <m@x.org> (c's mail)\n"
      "References: <p@x.org>\n\nN\n");
  ASSERT_EQ(g.Run("IN").ExitCode, 0);
  std::vector<ParsedMessage> in = g.Imported();
  ASSERT_EQ(in.size(), 4u);
  EXPECT_EQ(Kludge(in[1], "REPLY"), Kludge(in[0], "MSGID"));
  EXPECT_EQ(Kludge(in[3], "REPLY"), Kludge(in[2], "MSGID"));
  EXPECT_EQ(Kludge(in[0], "REPLY"), "");
  EXPECT_EQ(Kludge(in[2], "REPLY"), "");
  // REPLY follows MSGID at once.
  for (const ParsedMessage* m : {&in[1], &in[3]}) {
    auto msgid = std::find_if(m->Lines.begin(), m->Lines.end(),
                              [](const std::string& l) { return l.starts_with("\x01MSGID: "); });
    ASSERT_NE(msgid, m->Lines.end());
    EXPECT_TRUE((msgid + 1)->starts_with("\x01REPLY: ")) << *(msgid + 1);
  }
}

TEST(Identity, BackToBackRunsRepeatNoIdentifier) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  constexpr int kOutRuns = 300;
  for (int i = 0; i < kOutRuns; ++i) {
    g.Outbound({Message("TO: a@b.org\rno MSGID\r")});
    e2e::RunResult r = g.Run("OUT");
    ASSERT_EQ(r.ExitCode, 0) << "run " << i << ": " << r.Output;
  }
  std::set<std::string> ids;
  for (const std::string& mail : g.Mails()) ids.insert(HeaderValue(mail, "Message-Id"));
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kOutRuns));

  constexpr int kInRuns = 30;
  for (int i = 0; i < kInRuns; ++i) {
    g.Mailbox(
        "From a\nFrom: a@x.org\nSubject: 1\n\nx\n\nFrom a\nFrom: a@x.org\nSubject: 2\n\n"
        "Message-ID: <NOMSGID_2=3A1=2F1_1@fidonet.org>\n\nx\n");
    ASSERT_EQ(g.Run("IN").ExitCode, 0);
  }
  std::set<std::string> msgids;
  for (const ParsedMessage& m : g.Imported()) msgids.insert(Kludge(m, "MSGID"));
  EXPECT_EQ(msgids.size(), static_cast<std::size_t>(2 * kInRuns));
}

// The serials of the gate's own MSGIDs in the packets of the in folder.
std::set<std::string> GateSerials(const Gateway& g) {
  std::set<std::string> serials;
  static const std::regex kGateMsgid("\x01MSGID: 2:5020/1234\\.0 ([0-9A-F]{8})\r");
  for (const std::string& name : e2e::ListFolder(g.dir / "in")) {
    std::string bytes = e2e::ReadFile(g.dir / ("in/" + name));
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), kGateMsgid), end; it != end; ++it)
      serials.insert((*it)[1]);
  }
  return serials;
}

// On the real clock: the blocks a run reserves run ahead of the clock, so
// only the stored block end keeps the next run from the killed run's serials.
TEST(Identity, AKilledRunLeavesNoSerialToRepeat) {
  Gateway g;
  std::string big;
  for (int i = 0; i < 400000; ++i) big += "From a\nFrom: a@x.org\nSubject: s\n\nx\n\n";
  g.Mailbox(big);
  // Killed once its packet holds some messages.
  const std::string script =
      "\"$2\" IN > /dev/null & pid=$!\n"
      "while kill -0 $pid 2>/dev/null; do\n"
      "  for f in \"$1\"/in/*; do [ \"$(stat -c %s \"$f\" 2>/dev/null || echo 0)\" -gt 100000 ] && "
      "break 2; done\n"
      "  sleep 0.01\n"
      "done\n"
      "kill -9 $pid; wait $pid; echo \"status $?\"\n";
  e2e::RunResult first =
      e2e::Run({"/bin/sh", "-c", script, "-", g.dir.Path(), ZELTA_BIN}, g.dir / "run", g.Env());
  ASSERT_TRUE(first.Output.ends_with("status 137\n")) << "the run ended before it was killed";
  std::set<std::string> before = GateSerials(g);
  ASSERT_FALSE(before.empty()) << "nothing of the killed run reached the disk";
  std::size_t left = e2e::ListFolder(g.dir / "in").size();

  g.Mailbox("From a\nFrom: a@x.org\nSubject: 1\n\nx\n\nFrom a\nFrom: a@x.org\nSubject: 2\n\nx\n");
  e2e::RunResult second = e2e::Run({ZELTA_BIN, "IN"}, g.dir / "run", g.Env());
  ASSERT_EQ(second.ExitCode, 0) << second.Output;
  // The killed run's working packet is a leftover that the import removes.
  std::set<std::string> after = GateSerials(g);
  EXPECT_EQ(after.size(), 2u);
  for (const std::string& serial : after)
    EXPECT_EQ(before.count(serial), 0u) << "a serial of the killed run came again: " << serial;
  EXPECT_EQ(e2e::ListFolder(g.dir / "in").size(), left);
}

TEST(Identity, ASecondRunOfTheConfigurationWaitsForTheFirst) {
  Gateway g;
  g.Outbound({Message("TO: a@b.org\rx\r")});
  // A holder of the run lock ends 0.6 s after taking it; zelta, started
  // once it holds it, must not have exported anything before that.
  const std::string script =
      "flock \"$1/zelta.seq\" sh -c 'touch \"$1/held\"; sleep 0.6; echo holder >> \"$1/order\"' "
      "- \"$1\" &\n"
      "until [ -e \"$1/held\" ]; do sleep 0.01; done\n"
      "\"$2\" OUT > /dev/null; echo zelta >> \"$1/order\"\n"
      "wait\n";
  std::map<std::string, std::string> env = g.Env();
  e2e::RunResult r =
      e2e::Run({"/bin/sh", "-c", script, "-", g.dir.Path(), ZELTA_BIN}, g.dir / "run", env);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(e2e::ReadFile(g.dir / "order"), "holder\nzelta\n");
  EXPECT_EQ(g.Mails().size(), 1u);
}

// A serial file that cannot be made: the run goes on with serials from the
// clock, and its identifiers still differ.
// No run without its serial file: clock-paced serials would also let two runs
// of the configuration overlap.
TEST(Identity, WithoutASerialFileNothingRuns) {
  Gateway g;
  std::string config = e2e::ReadFile(g.dir / "ZELTA.CFG");
  e2e::WriteFile(g.dir / "ZELTA.CFG", config + "SERIALFILE " + (g.dir / "none/zelta.seq") + "\n");
  g.Mailbox("From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
  g.Outbound({Message("TO: a@b.org\rone\r")});
  e2e::RunResult r = e2e::Run({ZELTA_BIN, "OutIn"}, g.dir / "run", g.Env());
  EXPECT_EQ(r.ExitCode, 1) << r.Output;
  EXPECT_EQ(r.Output, "ZELTA  Версия 2.9\n\nКак записать " + (g.dir / "none/zelta.seq") +
                          "? (No such file or directory)\n");
  EXPECT_TRUE(g.Mails().empty());
  EXPECT_TRUE(g.Imported().empty());
  EXPECT_FALSE(e2e::Exists(g.dir / "none"));
}

}  // namespace
