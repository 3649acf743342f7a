// zelta OUT on users' outbound folders: the work files, arguments and exit
// statuses the mail program sees, the console lines, and which packets go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <numeric>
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
    for (const char* folder : {"run", "tmp", "spool", "ivan_out", "petr_out", "olga_out"})
      e2e::MakeFolder(dir / folder);
  }
  void Configure(const std::string& rmail, const std::string& extra = "") {
    e2e::WriteFile(dir / "ZELTA.CFG",
                   e2e::GateConfigHead("2:5020/1234.0", rmail) + extra +
                       "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " +
                       (dir / "ivan_out") +
                       "\n"
                       "USER petr 2:5020/1234.3 Petr " +
                       (dir / "in") + " " + (dir / "petr_out") +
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
       Header("jane@example.org",
              "In-Reply-To: <MSGID_2=3A5020=2F1234.1_=3C" + std::string(80, 'r') +
                  "=40gated.example.org=3E@gate.example.org>\nReferences: "
                  "<MSGID_2=3A5020=2F1234.1_=3C" +
                  std::string(80, 'r') + "=40gated.example.org=3E@gate.example.org>\n") +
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

// Each kill -9 re-sends at most the message in hand; the run after the last
// kill hands over the rest and removes what the killed runs left.
TEST(ZeltaOut, KillLoopResendsAtMostOneMessagePerKill) {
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
    // Kill points all over a run: before the first message, between the
    // hand-over and its note, in the middle of a packet and at its end.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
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
  EXPECT_LE(mails.size(), static_cast<std::size_t>(kPackets * kPerPacket + kills))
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

// Two users' packets of five messages each, to p-0 ... p-9@example.org,
// exported by runs on the real clock (the time-outs need it).
struct TenMessages {
  Gateway g;
  TenMessages(const std::string& rmail = STAND_IN_RMAIL, const std::string& extra = "") {
    g.Configure(rmail, extra);
    for (int user = 0; user < 2; ++user) {
      std::vector<TestMessage> messages;
      for (int k = 0; k < 5; ++k) messages.push_back(Numbered("p", user * 5 + k));
      e2e::WriteFile(g.dir / (user == 0 ? "ivan_out/a.pkt" : "olga_out/b.pkt"),
                     PacketBytes(user == 0 ? kIvan : kOlga, kGate, messages));
    }
  }
  e2e::RunResult Out(const std::map<std::string, std::string>& extra = {}) {
    std::map<std::string, std::string> env = e2e::GateEnvironment(g.dir.Path());
    for (const auto& [name, value] : extra) env[name] = value;
    return e2e::Run({ZELTA_BIN, "OUT"}, g.dir / "run", env);
  }
  std::string Returns() const { return g.dir / "zelta.seq.ret"; }
  // How often message k went: handed over, and returned to its sender.
  void Count(std::vector<int>* sent, std::vector<int>* returned) {
    sent->assign(10, 0);
    returned->assign(10, 0);
    for (const std::string& args : g.Spool(".args")) ++(*sent)[Number(args)];
    for (const std::string& name : e2e::ListFolder(Returns())) {
      EXPECT_TRUE(name.ends_with(".pkt")) << name;
      ++(*returned)[Number(e2e::ReadFile(Returns() + "/" + name))];
    }
  }
  static std::size_t Number(const std::string& text) {
    std::size_t at = text.find("p-");
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? 0 : static_cast<std::size_t>(std::stoi(text.substr(at + 2)));
  }
};

// Every answer of the mail program over three runs: each message is handed
// over once or returned to its sender once, a refusal for good holds nothing
// up, and a mail program that cannot take mail keeps everything after it
// for the next run.
TEST(ZeltaOut, MailProgramAnswersOverThreeRuns) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::vector<int> exits;  // of the three runs
    std::string line;        // in the first run's output
    int returned;            // the message returned, or -1
  };
  const std::map<std::string, std::string> kOnce = {{"STAND_IN_FAIL_RUNS", "1"}};
  auto once = [&](std::map<std::string, std::string> env) {
    env.insert(kOnce.begin(), kOnce.end());
    return env;
  };
  auto for_p2 = [](const std::string& status) {
    return std::map<std::string, std::string>{{"STAND_IN_STATUS", status},
                                              {"STAND_IN_ONLY_FOR", "p-2@example.org"},
                                              {"STAND_IN_STDERR", "p-2: no such user\n"}};
  };
  const Case cases[] = {
      {"takes all", {}, {0, 0, 0}, "  ivan: .....\n  petr: Ничего\n  olga: .....\n", -1},
      {"65", for_p2("65"), {0, 0, 0}, "(Код #65)? (ошибка в данных письма)\nПисьмо возвращено", 2},
      {"67", for_p2("67"), {0, 0, 0}, "(Код #67)? (адресат неизвестен)\nПисьмо возвращено", 2},
      {"68", for_p2("68"), {0, 0, 0}, "(Код #68)? (узел неизвестен)\nПисьмо возвращено", 2},
      {"77", for_p2("77"), {0, 0, 0}, "(Код #77)? (нет прав)\nПисьмо возвращено", 2},
      {"1 once", once({{"STAND_IN_STATUS", "1"}}), {1, 0, 0}, "(Код #1)?\n", -1},
      {"64 once", once({{"STAND_IN_STATUS", "64"}}), {1, 0, 0}, "(Код #64)?", -1},
      {"69 once", once({{"STAND_IN_STATUS", "69"}}), {1, 0, 0}, "(Код #69)?", -1},
      {"75 once", once({{"STAND_IN_STATUS", "75"}}), {75, 0, 0}, "(Код #75)?", -1},
      {"SIGKILL once", once({{"STAND_IN_SIGNAL", "9"}}), {1, 0, 0}, "(Код #137)?", -1},
      {"hangs once",
       once({{"STAND_IN_HANG", "5"}}),
       {75, 0, 0},
       "? (не закончила работу за 1 с)\n",
       -1},
      {"missing program", {}, {1, 0, 0}, "Как запустить ", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool missing = std::string(c.name) == "missing program";
    TenMessages t(missing ? "/nonexistent/rmail" : STAND_IN_RMAIL, "RMAILTIMEOUT 1\n");
    std::map<std::string, std::string> env = c.env;
    env["STAND_IN_COUNT"] = t.g.dir / "count";
    std::vector<int> sent, returned;
    for (int run = 0; run < 3; ++run) {
      if (run == 1 && missing) t.g.Configure(STAND_IN_RMAIL);
      e2e::RunResult r = t.Out(env);
      EXPECT_EQ(r.ExitCode, c.exits[run]) << run << ": " << r.Output;
      t.Count(&sent, &returned);
      if (run == 0) {
        EXPECT_NE(r.Output.find(c.line), std::string::npos) << r.Output;
        // Either nothing went (the first message waits) or all but a return.
        const int went = std::accumulate(sent.begin(), sent.end(), 0);
        EXPECT_EQ(went, c.exits[0] == 0 ? (c.returned < 0 ? 10 : 9) : 0) << r.Output;
      }
    }
    for (int k = 0; k < 10; ++k) {
      EXPECT_EQ(sent[k], k == c.returned ? 0 : 1) << k;
      EXPECT_EQ(returned[k], k == c.returned ? 1 : 0) << k;
    }
    if (c.returned >= 0) {
      const std::vector<std::string> names = e2e::ListFolder(t.Returns());
      ASSERT_EQ(names.size(), 1u);
      const std::string bytes = e2e::ReadFile(t.Returns() + "/" + names[0]);
      for (const std::string& part :
           {std::string("Zelta Gate"), std::string("Undelivered: "),
            std::string("p-2: no such user\r"), std::string("text p 2\r")})
        EXPECT_NE(bytes.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(e2e::ListFolder(t.g.dir / "ivan_out"), std::vector<std::string>{});
    EXPECT_EQ(e2e::ListFolder(t.g.dir / "olga_out"), std::vector<std::string>{});
    EXPECT_EQ(e2e::ListFolder(t.g.dir / "tmp"), std::vector<std::string>{});
  }
}

// A refusal for good reaches the sender: the return goes into the user's
// next import packet, once, even without any mail to import.
TEST(ZeltaOut, ReturnArrivesInTheSendersNextImportPacket) {
  TenMessages t;
  e2e::MakeFolder(t.g.dir / "in");
  e2e::MakeFolder(t.g.dir / "boxes");
  t.g.Configure(STAND_IN_RMAIL, "MAILBOXES " + (t.g.dir / "boxes") + "\n");
  std::map<std::string, std::string> env = e2e::GateEnvironment(t.g.dir.Path());
  env["STAND_IN_STATUS"] = "67";
  env["STAND_IN_ONLY_FOR"] = "p-2@example.org";
  e2e::RunResult out = e2e::Run({ZELTA_BIN, "OUT"}, t.g.dir / "run", env);
  ASSERT_EQ(out.ExitCode, 0) << out.Output;
  ASSERT_EQ(e2e::ListFolder(t.Returns()).size(), 1u);
  for (int run = 0; run < 2; ++run) {
    e2e::RunResult in = e2e::Run({ZELTA_BIN, "IN"}, t.g.dir / "run", env);
    EXPECT_EQ(in.ExitCode, 0) << in.Output;
  }
  EXPECT_EQ(e2e::ListFolder(t.Returns()), std::vector<std::string>{});
  const std::vector<std::string> packets = e2e::ListFolder(t.g.dir / "in");
  ASSERT_EQ(packets.size(), 1u);
  const std::string bytes = e2e::ReadFile(t.g.dir / ("in/" + packets[0]));
  EXPECT_NE(bytes.find("Undelivered: "), std::string::npos);
  EXPECT_NE(bytes.find("text p 2\r"), std::string::npos);
  EXPECT_EQ(bytes.find("text p 3\r"), std::string::npos);
}

// A message the mail program keeps refusing for now waits RETRYHOURS from
// its first refusal, then goes back to its sender with the last reason;
// the next one starts its own wait.
TEST(ZeltaOut, MessageWaitingPastRetryHoursGoesBack) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  TenMessages t(STAND_IN_RMAIL, "RETRYHOURS 2\n");
  std::map<std::string, std::string> env = e2e::GateEnvironment(t.g.dir.Path());
  env["STAND_IN_STATUS"] = "75";
  env["STAND_IN_STDERR"] = "queue full\n";
  // Each run starts the clock elsewhere: file times must stay what they are.
  env["NO_FAKE_STAT"] = "1";
  auto out_at = [&](const std::string& time) {
    return e2e::Run({"faketime", "-f", "@2026-12-22 " + time + " i0.01", ZELTA_BIN, "OUT"},
                    t.g.dir / "run", env);
  };
  std::vector<int> sent, returned;
  for (const char* time : {"10:00:00", "11:30:00", "11:59:00"}) {
    e2e::RunResult r = out_at(time);
    EXPECT_EQ(r.ExitCode, 75) << time << ": " << r.Output;
    EXPECT_EQ(r.Output.find("возвращено"), std::string::npos) << time << ": " << r.Output;
  }
  e2e::RunResult late = out_at("12:01:00");
  EXPECT_EQ(late.ExitCode, 75) << late.Output;
  EXPECT_NE(late.Output.find("Письмо ждало дольше 2 ч и возвращено отправителю: "),
            std::string::npos)
      << late.Output;
  t.Count(&sent, &returned);
  EXPECT_EQ(returned, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The second message began to wait at 12:01 only.
  EXPECT_EQ(out_at("13:00:00").Output.find("возвращено"), std::string::npos);
  env["STAND_IN_STATUS"] = "0";
  e2e::RunResult rest = out_at("13:30:00");
  EXPECT_EQ(rest.ExitCode, 0) << rest.Output;
  t.Count(&sent, &returned);
  EXPECT_EQ(sent, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(returned, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::vector<std::string> names = e2e::ListFolder(t.Returns());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(e2e::ReadFile(t.Returns() + "/" + names[0]).find("queue full\r"), std::string::npos);
}

// SIGTERM while the mail program hangs on the third message: that one is
// abandoned within a second, nothing is left in TEMP, the run ends with 75,
// and the next run sends the rest once.
TEST(ZeltaOut, StopSignalAbandonsTheMessageInHandWithinASecond) {
  TenMessages t;
  std::map<std::string, std::string> env = e2e::GateEnvironment(t.g.dir.Path());
  env["STAND_IN_HANG"] = "5";
  env["STAND_IN_ONLY_FOR"] = "p-2@example.org";
  env["STAND_IN_FAIL_RUNS"] = "1";
  env["STAND_IN_COUNT"] = t.g.dir / "count";
  int pid = e2e::Start({ZELTA_BIN, "OUT"}, t.g.dir / "run", env);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!e2e::Exists(t.g.dir / "count") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(e2e::Exists(t.g.dir / "count"));
  const auto signalled = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  e2e::RunResult stopped = e2e::Wait(pid, t.g.dir / "run");
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  EXPECT_EQ(stopped.ExitCode, 75) << stopped.Output;
  EXPECT_LT(took, 1.5);
  EXPECT_EQ(e2e::ListFolder(t.g.dir / "tmp"), std::vector<std::string>{});
  EXPECT_EQ(t.g.Spool(".args").size(), 2u);
  e2e::RunResult rest = t.Out();
  EXPECT_EQ(rest.ExitCode, 0) << rest.Output;
  EXPECT_EQ(rest.Output.find("  ivan: ...\n"), kHead.size()) << rest.Output;
  std::vector<int> sent, returned;
  t.Count(&sent, &returned);
  EXPECT_EQ(sent, std::vector<int>(10, 1));
}

// File-system faults of the export: each is named with its reason, nothing
// is lost or sent twice, and what can be done is done.
TEST(ZeltaOut, FileSystemFaults) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount small file systems";
  struct Case {
    const char* name;
    const char* mounted;  // the folder that becomes a file system of its own
    const char* options;
    bool fill;  // filled up before the run
    std::string line;
    int exit;
    int sent_first;   // messages sent by the first run
    int second_exit;  // after the fault is mended (or not, for out)
  };
  const Case cases[] = {
      {"TEMP full", "tmp", "size=4k", true, "? (No space left on device)", 1, 0, 0},
      {"TEMP read-only", "tmp", "ro,size=64k", false, "? (Read-only file system)", 1, 0, 0},
      {"out folder read-only", "ivan_out", "size=64k", false,
       "a.pkt? (Read-only file system) Пакет отправлен и отмечен как отправленный в ", 1, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TenMessages t;
    const std::string folder = t.g.dir / c.mounted;
    const std::string packet = e2e::ReadFile(t.g.dir / "ivan_out/a.pkt");
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, c.options) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    if (std::string(c.mounted) == "ivan_out") {
      e2e::WriteFile(folder + "/a.pkt", packet);
      mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
    }
    if (c.fill) e2e::WriteFile(folder + "/filler", std::string(4096, 'f'));
    e2e::RunResult first = t.Out();
    EXPECT_EQ(first.ExitCode, c.exit) << first.Output;
    EXPECT_NE(first.Output.find(c.line), std::string::npos) << first.Output;
    EXPECT_EQ(static_cast<int>(t.g.Spool(".args").size()), c.sent_first) << first.Output;
    const bool out_fault = std::string(c.mounted) == "ivan_out";
    if (!out_fault) umount(folder.c_str());
    e2e::RunResult second = t.Out();
    EXPECT_EQ(second.ExitCode, c.second_exit) << second.Output;
    if (out_fault) {
      EXPECT_NE(second.Output.find("a.pkt уже отправлен, но не удалён"), std::string::npos)
          << second.Output;
      umount(folder.c_str());
    }
    std::vector<int> sent, returned;
    t.Count(&sent, &returned);
    EXPECT_EQ(sent, std::vector<int>(10, 1));
    EXPECT_EQ(e2e::ListFolder(t.g.dir / "tmp"), std::vector<std::string>{});
  }
}

// A packet that cannot be read is named with the reason and left as it is;
// the other user's packet goes all the same. Root runs zelta without the
// right to pass over file permissions, so that a mode of 0 holds for it too.
TEST(ZeltaOut, UnreadablePacketIsNamedAndKept) {
  TenMessages t;
  const std::string packet = t.g.dir / "ivan_out/a.pkt";
  chmod(packet.c_str(), 0);
  std::vector<std::string> argv = {ZELTA_BIN, "OUT"};
  if (geteuid() == 0) {
    if (!e2e::Exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed";
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search"});
  }
  e2e::RunResult r = e2e::Run(argv, t.g.dir / "run", e2e::GateEnvironment(t.g.dir.Path()));
  EXPECT_EQ(r.ExitCode, 1) << r.Output;
  EXPECT_EQ(r.Output, kHead + "  ivan: Как прочитать " + packet +
                          "? (Permission denied)\n  petr: Ничего\n  olga: .....\n\n");
  EXPECT_EQ(e2e::ListFolder(t.g.dir / "ivan_out"), std::vector<std::string>{"a.pkt"});
  EXPECT_EQ(t.g.Spool(".args").size(), 5u);
}

}  // namespace
