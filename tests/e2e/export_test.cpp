// zelta OUT on users' outbound folders: the work files, arguments and exit
// statuses the mail program sees, the console lines, and which packets go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/export/export_test_support.h"
#include "tests/e2e/e2e_support.h"

namespace {

using zelta::testing::PacketBytes;
using zelta::testing::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};
const common::FidoAddress kOlga = {2, 5020, 1234, 2};
const std::string kHead = "ZELTA  Версия 2.9\n\nИз Fido в INTERNET\n";

// Fake clock 2026-12-22 10:00:00 UTC: day 22, so the Message-Id stamps of a
// short run are 0B8B5F80 (hundredths since day 0) plus a few hundredths.
constexpr unsigned kFirstStamp = ((22u * 24 + 10) * 60 * 60) * 100;

struct Gateway {
  e2e::TempFolder dir;

  Gateway() {
    for (const char* folder : {"run", "tmp", "spool", "ivan_out", "olga_out"})
      e2e::MakeFolder(dir / folder);
  }
  void Configure(const std::string& rmail) {
    e2e::WriteFile(dir / "ZELTA.CFG",
                   "GATE gate.example.org 2:5020/1234.0 Zelta_Gate\n"
                   "ORGANIZATION Example Point\nTIMEZONE +0300\n"
                   "SERVER news@srv.example.org\nNEWSSUBJECT Lists\nRMAIL " +
                       rmail +
                       "\n"
                       "USER ivan 2:5020/1234.1 Ivan_Petrov " +
                       (dir / "in") + " " + (dir / "ivan_out") +
                       "\n"
                       "USER petr 2:5020/1234.3 Petr " +
                       (dir / "in") + " " + (dir / "no_such") +
                       "\n"
                       "USER olga 2:5020/1234.2 Olga " +
                       (dir / "in") + " " + (dir / "olga_out") +
                       "\n"
                       "AREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\n"
                       "AREA BADMAIL BAD\n");
  }
  e2e::RunResult Out(const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> env = {{"ZELTA", dir.Path()},
                                              {"TEMP", dir / "tmp"},
                                              {"STAND_IN_SPOOL", dir / "spool"},
                                              {"TZ", "UTC"},
                                              // faketime is preloaded before a sanitizer runtime
                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    env.insert(extra.begin(), extra.end());
    return e2e::Run({"faketime", "-f", "@2026-12-22 10:00:00 i0.01", ZELTA_BIN, "OUT"}, dir / "run",
                    env);
  }
  std::vector<std::string> Spool(const std::string& suffix) {
    std::vector<std::string> contents;
    for (const std::string& name : e2e::ListFolder(dir / "spool"))
      if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
        contents.push_back(e2e::ReadFile(dir / ("spool/" + name)));
    return contents;
  }
};

TestMessage Message(const std::string& text, std::uint16_t attribute = 0) {
  TestMessage m;
  m.Attribute = attribute;
  m.Text = text;
  return m;
}

// Replaces each Message-Id before its "@" by STAMP after checking that an
// id made from the clock (stamp, point, serial) has its stamp in the first
// second of the fake clock and a serial after the one before; ids made from
// a MSGID are tested apart.
std::string MaskStamps(std::string mail, unsigned* previous) {
  const std::string key = "Message-Id: <";
  std::size_t at = mail.find(key);
  if (at == std::string::npos) return mail;
  at += key.size();
  std::size_t end = mail.find('@', at);
  if (end == std::string::npos) return mail;
  std::string id = mail.substr(at, end - at);
  if (id.size() == 17 && id[8] == '.' && !id.starts_with("MSGID_")) {
    unsigned stamp = static_cast<unsigned>(std::stoul(id.substr(0, 8), nullptr, 16));
    EXPECT_GE(stamp, kFirstStamp);
    EXPECT_LT(stamp, kFirstStamp + 100);
    unsigned serial = static_cast<unsigned>(std::stoul(id.substr(9), nullptr, 16));
    EXPECT_NE(serial, *previous);
    *previous = serial;
  }
  return mail.replace(at, end - at, "STAMP");
}

std::string Header(const std::string& to, const std::string& extra = "",
                   const std::string& subject = "Hello") {
  return "To: " + to +
         "\r\nMessage-Id: <STAMP@gate.example.org>\r\nOrganization: Example Point\r\n"
         "From: Ivan Petrov <ivan@gate.example.org>\r\nDate: Thu, 05 Jan 95 12:00:00 +0300\r\n"
         "Subject: " +
         subject + "\r\n" + extra + "\r\n";
}

std::string Args(const std::string& recipients) { return "-i\n-Z\n-f\nivan\n--\n" + recipients; }

TEST(ZeltaOut, ExportsEveryKindOfMessageOfEveryUser) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  g.Configure(STAND_IN_RMAIL);
  TestMessage two_word_name = Message("\x01MSGID: 2:5020/1234.1 1\rNo address line\r");
  two_word_name.ToName = "Sergey Ivanov";
  e2e::WriteFile(
      g.dir / "ivan_out/0000000A.pkt",
      PacketBytes(kIvan, kGate,
                  {Message("\x01MSGID: 1\r\x01PID: x\rTO: a@b.org c@d.org\r\rHi\r\x01Via z\r"),
                   two_word_name,
                   Message("AREA:TALK\r\x01MSGID: 1\r\x80HH \x80\r--- t\r\x01PATH: 1\r", 0x1000)}));
  e2e::WriteFile(g.dir / "ivan_out/0000000B.PKT",
                 PacketBytes(kIvan, kGate,
                             {Message("AREA:SRV.MAIL\rhelp\r"), Message("AREA:SRV.NEWS\rGROU x\r"),
                              Message("AREA:NOWHERE\rlast line without CR")}));
  e2e::WriteFile(g.dir / "ivan_out/0000000c.pkt", PacketBytes(kOlga, kGate, {Message("x\r")}));
  e2e::WriteFile(g.dir / "olga_out/0000000d.pkt", PacketBytes(kIvan, kGate, {Message("x\r")}));

  e2e::RunResult r = g.Out();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kHead + "  ivan: ...\n...\n  petr: Ничего\n  olga: Ничего\n\n");
  const std::string server = "news@srv.example.org";
  const std::vector<std::string> mails = {
      Header("a@b.org c@d.org") + "Hi\r\n",
      Header("Sergey Ivanov") + "No address line\r\n",
      Header(server, "Newsgroups: fido.talk\r\nReturn-Receipt-To: ivan@gate.example.org\r\n") +
          "\x80\x8D\x8D \x80\r\n--- t\r\n",
      Header(server) + "help\r\n",
      Header(server) + "GROU x\r\n",
      Header(server, "Newsgroups: \r\n") + "last line without CR\r\n",
  };
  std::vector<std::string> got = g.Spool(".mail");
  ASSERT_EQ(got.size(), mails.size());
  unsigned previous = 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(MaskStamps(got[i], &previous), mails[i]) << i;
  EXPECT_EQ(g.Spool(".args"),
            (std::vector<std::string>{Args("a@b.org\nc@d.org\n"), Args("Sergey\nIvanov\n"),
                                      Args(server + "\n"), Args(server + "\n"), Args(server + "\n"),
                                      Args(server + "\n")}));
  EXPECT_EQ(e2e::ListFolder(g.dir / "ivan_out"), std::vector<std::string>{"0000000c.pkt"});
  EXPECT_EQ(e2e::ListFolder(g.dir / "olga_out"), std::vector<std::string>{"0000000d.pkt"});
  EXPECT_EQ(e2e::ListFolder(g.dir / "tmp"), std::vector<std::string>{});
}

TEST(ZeltaOut, MailProgramThatFailsStopsTheRunWithNothingDeleted) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool missing_program;
    std::string message;
  };
  const Case cases[] = {
      {"exit status", {{"STAND_IN_STATUS", "75"}}, false, "Как отправить через RMAIL (Код #75)?"},
      {"signal", {{"STAND_IN_SIGNAL", "9"}}, false, "Как отправить через RMAIL (Код #137)?"},
      {"missing program", {}, true, "Как запустить RMAIL (Ошибка #2)?"},
  };
  for (const Case& c : cases) {
    Gateway g;
    std::string rmail = c.missing_program ? g.dir / "no/rmail" : STAND_IN_RMAIL;
    g.Configure(rmail);
    e2e::WriteFile(g.dir / "ivan_out/a.pkt", PacketBytes(kIvan, kGate, {Message("TO: a@b\rx\r")}));
    e2e::WriteFile(g.dir / "olga_out/b.pkt", PacketBytes(kOlga, kGate, {Message("TO: a@b\rx\r")}));
    e2e::RunResult r = g.Out(c.env);
    std::string message = c.message;
    message.replace(message.find("RMAIL"), 5, rmail);
    EXPECT_EQ(r.ExitCode, 1) << c.name;
    EXPECT_EQ(r.Output, kHead + "  ivan: ." + message + "\n") << c.name;
    EXPECT_EQ(e2e::ListFolder(g.dir / "ivan_out"), std::vector<std::string>{"a.pkt"}) << c.name;
    EXPECT_EQ(e2e::ListFolder(g.dir / "olga_out"), std::vector<std::string>{"b.pkt"}) << c.name;
    // The work file stays for a look at what was refused.
    EXPECT_EQ(e2e::ListFolder(g.dir / "tmp").size(), 1u) << c.name;
    EXPECT_EQ(g.Spool(".mail").size(), c.missing_program ? 0u : 1u) << c.name;
  }
}

}  // namespace
