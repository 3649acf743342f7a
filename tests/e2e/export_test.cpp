// zelta OUT on users' outbound folders: the work files, arguments and exit
// statuses the mail program sees, the console lines, and which packets go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

using test_support::PacketBytes;
using test_support::PutWord;
using test_support::TestMessage;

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
                   e2e::GateConfigHead("2:5020/1234.0", rmail) +
                       "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " +
                       (dir / "ivan_out") +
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
    return e2e::RunOnFakeClock(dir.Path(), "OUT", extra);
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
                   const std::string& from = "Ivan Petrov",
                   const std::string& date = "Thu, 05 Jan 1995 12:00:00") {
  return "To: " + to +
         "\nMessage-Id: <STAMP@gate.example.org>\nOrganization: Example Point\n"
         "From: " +
         from + " <ivan@gate.example.org>\nDate: " + date +
         " +0300\n"
         "Subject: Hello\n" +
         extra + "\n";
}

// Each mail parses with Python's email package (policy default) without a
// header defect; raw 8-bit bytes are left for the MIME work.
void ExpectCleanMail(const std::string& folder) {
  static const char kScript[] = R"(import sys, email, email.errors, email.policy
for path in sys.argv[1:]:
    m = email.message_from_bytes(open(path, 'rb').read(), policy=email.policy.default)
    found = list(m.defects)
    for name, value in m.items():
        found += [d for d in getattr(value, 'defects', ())
                  if not isinstance(d, email.errors.UndecodableBytesDefect)]
    for d in found:
        print(path, type(d).__name__, d)
)";
  e2e::TempFolder work;
  e2e::WriteFile(work / "check.py", kScript);
  std::vector<std::string> argv = {"python3", work / "check.py"};
  for (const std::string& name : e2e::ListFolder(folder))
    if (name.ends_with(".mail")) argv.push_back(folder + "/" + name);
  e2e::RunResult r = e2e::Run(argv, work.Path());
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output, "");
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
      Header("a@b.org, c@d.org") + "Hi\n",
      Header("Sergey Ivanov:;") + "No address line\n",
      Header(server, "Newsgroups: fido.talk\nReturn-Receipt-To: ivan@gate.example.org\n") +
          "\x80\x8D\x8D \x80\n--- t\n",
      Header(server) + "help\n",
      Header(server) + "GROU x\n",
      Header(server, "Newsgroups: \n") + "last line without CR\n",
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
  ExpectCleanMail(g.dir / "spool");
}

TEST(ZeltaOut, MailProgramThatFailsStopsTheRunAndKeepsThePacket) {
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
    EXPECT_EQ(e2e::ListFolder(g.dir / "tmp"), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(g.Spool(".mail").size(), c.missing_program ? 0u : 1u) << c.name;
  }
}

// The header layouts of the points' tossers, for the origin ivan (point 1).
std::string Fsc0048Packet(const std::vector<TestMessage>& messages) {
  std::string bytes = PacketBytes(kIvan, kGate, messages);
  PutWord(bytes, 20, 0xFFFF);  // a point's net
  PutWord(bytes, 38, 5020);    // its boss's net
  PutWord(bytes, 40, 0x0100);  // capability word, byte-swapped copy
  PutWord(bytes, 44, 0x0001);
  return bytes;
}

std::string Fsc0039Packet(const std::vector<TestMessage>& messages) {
  std::string bytes = PacketBytes(kIvan, kGate, messages);
  PutWord(bytes, 34, 0);  // type 2+ writers may leave the old zones empty
  PutWord(bytes, 36, 0);
  PutWord(bytes, 40, 0x0100);
  PutWord(bytes, 44, 0x0001);
  return bytes;
}

TEST(ZeltaOut, OpeningLinesAndHeadersByteForByte) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string url = "https://example.org/" + std::string(180, 'u');
  const std::string reply =
      "\x01REPLY: 2:5020/1234.1 <" + std::string(80, 'r') + "@gated.example.org>";
  struct Case {
    const char* name;
    std::string from_name, date_time, text;
    int layout;  // 0 plain, 48 FSC-0048, 39 FSC-0039
    std::string args, mail;
  };
  const Case cases[] = {
      {"a kludge over 79 columns before TO:", "Ivan Petrov", "05 Jan 95  12:00:00",
       reply + "\rTO: jane@example.org\r\rHi\r", 0, "jane@example.org\n",
       Header("jane@example.org", "In-Reply-To: <MSGID_2=3A5020=2F1234.1_=3C" +
                                      std::string(80, 'r') +
                                      "=40gated.example.org=3E@gate.example.org>\n") +
           "Hi\n"},
      {"a 200-character URL line", "Ivan Petrov", "05 Jan 95  12:00:00",
       "TO: a@b.org\r" + url + "\r", 0, "a@b.org\n", Header("a@b.org") + url + "\n"},
      {"Name <addr>", "Ivan Petrov", "05 Jan 95  12:00:00", "TO: Jane Doe <jane@example.org>\rx", 0,
       "jane@example.org\n", Header("Jane Doe <jane@example.org>") + "x\n"},
      {"addr (Name)", "Ivan Petrov", "05 Jan 95  12:00:00", "TO: jane@example.org (Jane Doe)\rx", 0,
       "jane@example.org\n", Header("jane@example.org (Jane Doe)") + "x\n"},
      {"two addresses with a comma", "Ivan Petrov", "05 Jan 95  12:00:00",
       "TO: a@x.org, Bob <b@y.org>\rx", 0, "a@x.org\nb@y.org\n",
       Header("a@x.org, Bob <b@y.org>") + "x\n"},
      {"a from-name with a comma", "Petrov, Ivan", "05 Jan 95  12:00:00", "TO: a@b.org\rx", 0,
       "a@b.org\n", Header("a@b.org", "", "\"Petrov, Ivan\"") + "x\n"},
      {"a from-name with a dot", "I. Petrov", "05 Jan 95  12:00:00", "TO: a@b.org\rx", 0,
       "a@b.org\n", Header("a@b.org", "", "\"I. Petrov\"") + "x\n"},
      {"the FidoNet date form", "Ivan Petrov", "24 Dec 26  12:00:00", "TO: a@b.org\rx", 0,
       "a@b.org\n", Header("a@b.org", "", "Ivan Petrov", "Thu, 24 Dec 2026 12:00:00") + "x\n"},
      {"the SEAdog date form", "Ivan Petrov", "Thu 24 Dec 26 12:00", "TO: a@b.org\rx", 0,
       "a@b.org\n", Header("a@b.org", "", "Ivan Petrov", "Thu, 24 Dec 2026 12:00:00") + "x\n"},
      {"an FSC-0048 packet", "Ivan Petrov", "05 Jan 95  12:00:00", "TO: a@b.org\rx", 48,
       "a@b.org\n", Header("a@b.org") + "x\n"},
      {"an FSC-0039 packet", "Ivan Petrov", "05 Jan 95  12:00:00", "TO: a@b.org\rx", 39,
       "a@b.org\n", Header("a@b.org") + "x\n"},
  };
  for (const Case& c : cases) {
    Gateway g;
    g.Configure(STAND_IN_RMAIL);
    TestMessage m = Message(c.text);
    m.FromName = c.from_name;
    m.DateTime = c.date_time;
    std::string packet = c.layout == 48   ? Fsc0048Packet({m})
                         : c.layout == 39 ? Fsc0039Packet({m})
                                          : PacketBytes(kIvan, kGate, {m});
    e2e::WriteFile(g.dir / "ivan_out/a.pkt", packet);
    e2e::RunResult r = g.Out();
    EXPECT_EQ(r.ExitCode, 0) << c.name;
    EXPECT_EQ(r.Output, kHead + "  ivan: .\n  petr: Ничего\n  olga: Ничего\n\n") << c.name;
    std::vector<std::string> mails = g.Spool(".mail");
    ASSERT_EQ(mails.size(), 1u) << c.name;
    unsigned previous = 0;
    EXPECT_EQ(MaskStamps(mails[0], &previous), c.mail) << c.name;
    EXPECT_EQ(g.Spool(".args"), std::vector<std::string>{Args(c.args)}) << c.name;
    EXPECT_EQ(e2e::ListFolder(g.dir / "ivan_out"), std::vector<std::string>{}) << c.name;
    ExpectCleanMail(g.dir / "spool");
  }
}

// Netmail of user n of a gateway, message k: its own address and text.
TestMessage Numbered(const std::string& gate, int k) {
  return Message("TO: " + gate + "-" + std::to_string(k) + "@example.org\rtext " + gate + " " +
                 std::to_string(k) + "\r");
}

TEST(ZeltaOut, TwoGatewaysSharingTempHandEveryMessageOnceToItsRecipient) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  constexpr int kMessages = 40;
  e2e::TempFolder shared_temp;
  Gateway one, two;
  for (Gateway* g : {&one, &two}) {
    g->Configure(STAND_IN_RMAIL);
    const std::string tag = g == &one ? "one" : "two";
    std::vector<TestMessage> messages;
    for (int k = 0; k < kMessages; ++k) messages.push_back(Numbered(tag, k));
    e2e::WriteFile(g->dir / "ivan_out/a.pkt", PacketBytes(kIvan, kGate, messages));
  }
  // The same fake clock in both: the same stamps, so the same work file names.
  e2e::RunResult results[2];
  std::thread second([&] { results[1] = two.Out({{"TEMP", shared_temp.Path()}}); });
  results[0] = one.Out({{"TEMP", shared_temp.Path()}});
  second.join();
  for (Gateway* g : {&one, &two}) {
    const std::string tag = g == &one ? "one" : "two";
    EXPECT_EQ(results[g == &one ? 0 : 1].ExitCode, 0) << tag;
    std::vector<std::string> mails = g->Spool(".mail");
    std::vector<std::string> args = g->Spool(".args");
    ASSERT_EQ(mails.size(), static_cast<std::size_t>(kMessages)) << tag;
    ASSERT_EQ(args.size(), mails.size()) << tag;
    std::vector<bool> seen(kMessages, false);
    for (std::size_t i = 0; i < mails.size(); ++i) {
      std::size_t at = mails[i].find("\n\ntext " + tag + " ");
      ASSERT_NE(at, std::string::npos) << tag << ": " << mails[i];
      int k = std::stoi(mails[i].substr(at + 7 + tag.size()));
      ASSERT_TRUE(k >= 0 && k < kMessages && !seen[k]) << tag << " " << k;
      seen[k] = true;
      const std::string address = tag + "-" + std::to_string(k) + "@example.org";
      EXPECT_EQ(args[i], Args(address + "\n")) << tag;
      EXPECT_TRUE(mails[i].starts_with("To: " + address + "\n")) << tag;
    }
  }
  EXPECT_EQ(e2e::ListFolder(shared_temp.Path()), std::vector<std::string>{});
}

// Each kill -9 re-sends at most the packet in hand; the run after the last
// kill hands over the rest and removes what the killed runs left.
TEST(ZeltaOut, KillLoopResendsAtMostOnePacketPerKill) {
  constexpr int kPackets = 12;
  constexpr int kPerPacket = 4;
  constexpr int kKills = 25;
  Gateway g;
  g.Configure(STAND_IN_RMAIL);
  for (int p = 0; p < kPackets; ++p) {
    std::vector<TestMessage> messages;
    for (int k = 0; k < kPerPacket; ++k) messages.push_back(Numbered("p", p * kPerPacket + k));
    char name[16];
    std::snprintf(name, sizeof name, "%08x.pkt", p);
    e2e::WriteFile(g.dir / ("ivan_out/" + std::string(name)), PacketBytes(kIvan, kGate, messages));
  }
  const std::map<std::string, std::string> env = {
      {"ZELTA", g.dir.Path()}, {"TEMP", g.dir / "tmp"}, {"STAND_IN_SPOOL", g.dir / "spool"}};
  std::mt19937 random(13);
  int kills = 0;
  for (; kills < kKills && !e2e::ListFolder(g.dir / "ivan_out").empty(); ++kills) {
    int pid = e2e::Start({ZELTA_BIN, "OUT"}, g.dir / "run", env);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(pid, SIGKILL);
    e2e::Wait(pid, g.dir / "run");
  }
  e2e::RunResult last = e2e::Run({ZELTA_BIN, "OUT"}, g.dir / "run", env);
  EXPECT_EQ(last.ExitCode, 0) << last.Output;
  // A killed run's mail program may still be writing: wait until each mail
  // has its arguments, which the stand-in writes last.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (g.Spool(".mail").size() != g.Spool(".args").size() &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::vector<std::string> mails = g.Spool(".args");
  std::vector<int> times(kPackets * kPerPacket, 0);
  for (const std::string& args : mails) {
    std::size_t at = args.find("p-");
    ASSERT_NE(at, std::string::npos) << args;
    ++times[static_cast<std::size_t>(std::stoi(args.substr(at + 2)))];
  }
  for (std::size_t k = 0; k < times.size(); ++k) EXPECT_GE(times[k], 1) << k;
  EXPECT_LE(mails.size(), static_cast<std::size_t>(kPackets * kPerPacket + kills * kPerPacket))
      << kills << " kills";
  EXPECT_EQ(e2e::ListFolder(g.dir / "ivan_out"), std::vector<std::string>{});
  EXPECT_EQ(e2e::ListFolder(g.dir / "tmp"), std::vector<std::string>{});
}

TEST(ZeltaOut, LeftoversOfAKilledRunAreRemoved) {
  Gateway g;
  g.Configure(STAND_IN_RMAIL);
  for (const char* name : {"0b8b5f80.uu", "0B8B5F81.UU", "keep.uu", "0b8b5f80.txt"})
    e2e::WriteFile(g.dir / ("tmp/" + std::string(name)), "x");
  e2e::RunResult r = e2e::Run({ZELTA_BIN, "OUT"}, g.dir / "run",
                              {{"ZELTA", g.dir.Path()}, {"TEMP", g.dir / "tmp"}});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(e2e::ListFolder(g.dir / "tmp"), (std::vector<std::string>{"0b8b5f80.txt", "keep.uu"}));
}

}  // namespace
