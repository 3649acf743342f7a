// zelta IN and OutIn on users' mailboxes: the packets written, byte for byte
// with the clock fixed, the console lines, and what becomes of the mailboxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gateway/export/export_test_support.h"
#include "gateway/import/import_test_support.h"
#include "tests/e2e/e2e_support.h"

namespace {

using zelta::testing::ParsedPacket;

const std::set<std::string> kGateKludges = {
    "TOPT", "MSGID:", "REPLYADDR", "REPLYTO", "RFC-From:", "RFC-Organization:", "Subject:",
    "Newsgroups:"};
const std::string kHead = "ZELTA  Версия 2.9\n\n";
const std::string kInLine = "Из INTERNET в Fido\n";
const std::string kMsgidPrefix = "\x01MSGID: 2:5020/1234.0 ";
// Fake clock 2026-12-22 10:00:00 UTC: packet names are the hundredths since
// day 0 of the month, 0B8B5F80, plus a few.
constexpr unsigned kFirstStamp = ((22u * 24 + 10) * 60 * 60) * 100;

struct Gateway {
  e2e::TempFolder dir;

  Gateway() {
    for (const char* folder : {"run", "tmp", "spool", "in", "ivan_out", "uucp/mail/boxes"})
      std::filesystem::create_directories(dir / folder);
    std::filesystem::create_symlink(STAND_IN_RMAIL, dir / "uucp/rmail");
    e2e::WriteFile(dir / "ZELTA.CFG",
                   "GATE gate.example.org 2:5020/1234.0 Zelta_Gate\n"
                   "ORGANIZATION Example Point\nTIMEZONE +0300\n"
                   "SERVER news@srv.example.org\nNEWSSUBJECT Lists\n"
                   "RMAIL " + (dir / "uucp/rmail") + "\n"
                   "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " + (dir / "ivan_out") + "\n"
                   "USER petr 2:5020/1234.3 Petr " + (dir / "in") + " " + (dir / "ivan_out") + "\n"
                   "USER olga 2:5020/1234.2 Olga " + (dir / "in") + " " + (dir / "ivan_out") + "\n"
                   "AREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\n"
                   "AREA BADMAIL BAD\n");
  }
  std::string Box(const std::string& login) const { return dir / ("uucp/mail/boxes/" + login); }
  e2e::RunResult Run(const std::string& parameter) {
    return e2e::Run({"faketime", "-f", "@2026-12-22 10:00:00 i0.01", ZELTA_BIN, parameter},
                    dir / "run",
                    {{"ZELTA", dir.Path()}, {"TEMP", dir / "tmp"},
                     {"STAND_IN_SPOOL", dir / "spool"}, {"TZ", "UTC"}});
  }
  // The packets of the in folder, by name.
  std::map<std::string, std::string> Packets() const {
    std::map<std::string, std::string> packets;
    for (const std::string& name : e2e::ListFolder(dir / "in"))
      packets[name] = e2e::ReadFile(dir / ("in/" + name));
    return packets;
  }
};

void PutWord(std::string& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

// The header of a packet from the gate to point 'point' made at the fake clock.
std::string ExpectedHeader(std::uint16_t point) {
  std::string h;
  for (std::uint16_t w : {1234, 1234, 2026, 11, 22, 10, 0, 0, 0, 2, 5020, 5020}) PutWord(h, w);
  h += '\0';
  h += '\x01';
  h += std::string(8, '\0');
  for (std::uint16_t w : {2, 2, 0, 0}) PutWord(h, w);
  h += std::string(2, '\0');
  for (int w : {0, 2, 2, 0, static_cast<int>(point), 0xB2A1, 1})
    PutWord(h, static_cast<std::uint16_t>(w));
  return h;
}

std::string ExpectedMessage(const std::string& date, const std::string& to,
                            const std::string& from, const std::string& subject,
                            const std::vector<std::string>& lines) {
  std::string m;
  for (std::uint16_t w : {2, 1234, 1234, 5020, 5020, 0, 0}) PutWord(m, w);
  for (const std::string* s : {&date, &to, &from, &subject}) m += *s + '\0';
  for (const std::string& line : lines) m += line + '\r';
  return m + '\0';
}

// The MSGID serials replaced by "*": they only have to differ.
std::string MaskSerials(std::string bytes) {
  for (std::size_t at = bytes.find(kMsgidPrefix); at != std::string::npos;
       at = bytes.find(kMsgidPrefix, at + 1)) {
    std::size_t start = at + kMsgidPrefix.size();
    std::size_t end = bytes.find('\r', start);
    if (end == std::string::npos) break;
    bytes.replace(start, end - start, "*");
  }
  return bytes;
}

bool IsPacketName(const std::string& name, const std::string& extension) {
  if (name.size() != 12 || name.substr(8) != extension) return false;
  unsigned stamp = static_cast<unsigned>(std::stoul(name.substr(0, 8), nullptr, 16));
  return name.substr(0, 8).find_first_not_of("0123456789abcdef") == std::string::npos &&
         stamp >= kFirstStamp && stamp < kFirstStamp + 100;
}

const std::string kIvanMailbox =
    "From ann@b.org Thu Jan  5 12:00:00 1995\n"
    "From: Ann Smith <ann@b.org>\nTo: ivan@gate.example.org\nSubject: Hello\n"
    "Date: Thu, 05 Jan 1995 12:34:56 +0300\nOrganization: Example Firm\nMessage-ID: <1@b.org>\n"
    "\nHi Ivan,\nFrom the office.\n\nAnn\n\n\n"
    "From robot@srv.example.org Thu Jan  5 12:00:00 1995\n"
    "From: robot@srv.example.org\nSubject: Lists\nDate: Thu, 05 Jan 1995 23:10:00 -0500\n"
    "\nGROUP fido.talk\n1 first article\n\n"
    "From poster@news.org Thu Jan  5 12:00:00 1995\n"
    "From: poster@news.org (Poster Name)\nNewsgroups: alt.unknown,\n fido.talk\n"
    "Subject: [News] Topic\nDate: 5 Jan 1995 10:00 GMT\n\nArticle text.\n\n"
    "From x@y Thu Jan  5 12:00:00 1995\n"
    "From: \"Quoted\" <x@y.org>\nNewsgroups: alt.nowhere\nSubject: Lost\n\nLost text.\n";

std::string ExpectedIvanPacket() {
  const std::string topt = "\x01TOPT 1";
  const std::string msgid = kMsgidPrefix + "*";
  const std::string reply_to = "\x01REPLYTO 2:5020/1234.0 Zelta Gate";
  const std::string all = "\x82\xE1\xA5\xAC";  // "Всем" in CP866
  return ExpectedHeader(1) +
         ExpectedMessage("05 Jan 95  12:34:56", "Ivan Petrov", "ann@b.org", "Hello",
                         {topt, "\x01MSGID: <1@b.org> c7408566", "\x01REPLYADDR ann@b.org",
                          reply_to, "\x01RFC-From: ann@b.org (Ann Smith)",
                          "\x01RFC-Organization: Example Firm", "Hi Ivan,", "From the office.", "",
                          "Ann", ""}) +
         ExpectedMessage("06 Jan 95  07:10:00", "ivan", "robot@srv.example.org", "Lists",
                         {"AREA:SRV.NEWS", topt, msgid, "\x01REPLYADDR robot@srv.example.org",
                          reply_to, "\x01RFC-From: robot@srv.example.org ()", "GROUP fido.talk",
                          "1 first article"}) +
         ExpectedMessage("05 Jan 95  13:00:00", all, "Poster Name", "Topic",
                         {"AREA:TALK", topt, msgid, "\x01REPLYADDR poster@news.org", reply_to,
                          "\x01RFC-From: poster@news.org (Poster Name)",
                          "\x01Newsgroups: alt.unknown, fido.talk", "Article text."}) +
         ExpectedMessage("", all, "Quoted", "Lost",
                         {"AREA:BAD", "AREA:ALT.NOWHERE", "FROM: 2:5020/1234.0",
                          "REASON: Unknown area tag", topt, msgid, "\x01REPLYADDR x@y.org",
                          reply_to, "\x01RFC-From: x@y.org (Quoted)", "Lost text."}) +
         std::string(2, '\0');
}

TEST(ZeltaIn, WritesOnePacketPerUserWithAMailbox) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
  e2e::WriteFile(g.Box("ivan.bak"), "older mail");
  e2e::WriteFile(g.Box("olga"), "");
  e2e::RunResult r = g.Run("IN");
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: ....\n  petr: Ничего\n  olga: \n\n");
  EXPECT_EQ(e2e::ListFolder(g.dir / "uucp/mail/boxes"),
            (std::vector<std::string>{"ivan.bak", "olga.bak"}));
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan.bak")), kIvanMailbox);
  EXPECT_EQ(e2e::ReadFile(g.Box("olga.bak")), "");

  std::map<std::string, std::string> packets = g.Packets();
  ASSERT_EQ(packets.size(), 2u);
  std::vector<std::string> ivan_msgids;
  for (const auto& [name, bytes] : packets) {
    EXPECT_TRUE(IsPacketName(name, ".pkt")) << name;
    ParsedPacket parsed = zelta::testing::ParsePacket(bytes);
    EXPECT_TRUE(parsed.WellFormed);
    if (parsed.Messages.empty()) {
      EXPECT_EQ(bytes, ExpectedHeader(2) + std::string(2, '\0'));  // olga's
      continue;
    }
    EXPECT_EQ(MaskSerials(bytes), ExpectedIvanPacket());
    for (const auto& m : parsed.Messages)
      for (const std::string& line : m.Lines)
        if (line.compare(0, kMsgidPrefix.size(), kMsgidPrefix) == 0) ivan_msgids.push_back(line);
  }
  ASSERT_EQ(ivan_msgids.size(), 3u);  // the fourth is made from the Message-ID
  for (std::size_t i = 1; i < ivan_msgids.size(); ++i) EXPECT_NE(ivan_msgids[i], ivan_msgids[0]);

  // A second run finds no mailboxes and leaves the backups alone.
  r = g.Run("in");
  EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: Ничего\n  petr: Ничего\n  olga: Ничего\n\n");
  EXPECT_EQ(g.Packets().size(), 2u);
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan.bak")), kIvanMailbox);
}

TEST(ZeltaIn, WithAFixedClockTheSameMailboxGivesTheSameBytes) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  std::vector<std::map<std::string, std::string>> runs;
  for (int i = 0; i < 2; ++i) {
    Gateway g;
    e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
    g.Run("IN");
    runs.push_back(g.Packets());
  }
  ASSERT_EQ(runs[0].size(), 1u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(ZeltaIn, HostileMailboxesStillGiveWellFormedPackets) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string megabyte_line(1 << 20, 'm');
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i == 0x1A ? 0 : i);
  const struct {
    const char* Name;
    std::string Mailbox;
    std::size_t Messages;
  } cases[] = {
      {"no first separator", "Subject: a\n\nbody\n\nFrom b\nSubject: b\n\nx\n", 2},
      {"binary bytes", "From a\n" + binary + "\n\n" + binary + "\n\nFrom b\n\x01\x8D:\n\n\0\0\n", 2},
      {"megabyte lines", "From a\nSubject: " + megabyte_line + "\n\n" + megabyte_line + "\n", 1},
      {"Ctrl-Z in the middle", "From a\nSubject: a\n\nx\n\nFrom b\n\nhalf\x1Arest\n\nFrom c\n\n", 2},
      {"headers without values", "From a\nFrom:\nSubject:\nNewsgroups:\nDate:\n\nx\n", 1},
      {"From of one bracket", "From a\nFrom: (\n\n\nFrom b\nFrom: <\n\n", 2},
  };
  for (const auto& c : cases) {
    Gateway g;
    e2e::WriteFile(g.Box("ivan"), c.Mailbox);
    e2e::RunResult r = g.Run("IN");
    EXPECT_EQ(r.ExitCode, 0) << c.Name;
    EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: " + std::string(c.Messages, '.') +
                            "\n  petr: Ничего\n  olga: Ничего\n\n")
        << c.Name;
    std::map<std::string, std::string> packets = g.Packets();
    ASSERT_EQ(packets.size(), 1u) << c.Name;
    ParsedPacket parsed = zelta::testing::ParsePacket(packets.begin()->second);
    EXPECT_TRUE(parsed.WellFormed) << c.Name;
    EXPECT_EQ(parsed.Messages.size(), c.Messages) << c.Name;
    for (const auto& m : parsed.Messages) {
      EXPECT_LE(m.ToName.size(), 35u) << c.Name;
      EXPECT_LE(m.FromName.size(), 35u) << c.Name;
      EXPECT_LE(m.Subject.size(), 71u) << c.Name;
      // Only the gate's own lines may be kludges.
      for (const std::string& line : m.Lines) {
        if (line.empty() || line[0] != '\x01') continue;
        std::string name = line.substr(1, line.find(' ') - 1);
        EXPECT_TRUE(kGateKludges.count(name)) << c.Name << ": " << line;
      }
    }
  }
}

// Many messages, each cut and counted; the MSGID serials (32 a second of the
// fake clock) set the pace here, so the large mailboxes are left to the bench.
TEST(ZeltaIn, ThousandsOfMessages) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  std::string mailbox;
  constexpr std::size_t kCount = 2000;
  for (std::size_t i = 0; i < kCount; ++i)
    mailbox += "From a\nFrom: a@b.org\nSubject: " + std::to_string(i) + "\n\nx\n\n";
  e2e::WriteFile(g.Box("ivan"), mailbox);
  e2e::RunResult r = g.Run("IN");
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Output.find("  ivan: " + std::string(kCount, '.') + "\n"), std::string::npos);
  std::map<std::string, std::string> packets = g.Packets();
  ASSERT_EQ(packets.size(), 1u);
  ParsedPacket parsed = zelta::testing::ParsePacket(packets.begin()->second);
  EXPECT_TRUE(parsed.WellFormed);
  ASSERT_EQ(parsed.Messages.size(), kCount);
  EXPECT_EQ(parsed.Messages.back().Subject, std::to_string(kCount - 1));
}

TEST(ZeltaOutIn, ExportsThenImports) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  zelta::testing::TestMessage out;
  out.Text = "\x01MSGID: 2:5020/1234.1 1\rTO: ann@b.org\r\rReply text\r";
  e2e::WriteFile(g.dir / "ivan_out/00000001.pkt",
                 zelta::testing::PacketBytes({2, 5020, 1234, 1}, {2, 5020, 1234, 0}, {out}));
  e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
  e2e::RunResult r = g.Run("OutIn");
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kHead + "Из Fido в INTERNET\n  ivan: .\n  petr: Ничего\n  olga: Ничего\n\n" +
                          kInLine + "  ivan: ....\n  petr: Ничего\n  olga: Ничего\n\n");
  EXPECT_EQ(e2e::ListFolder(g.dir / "spool"), (std::vector<std::string>{"0001.args", "0001.mail"}));
  EXPECT_NE(e2e::ReadFile(g.dir / "spool/0001.mail").find("Reply text"), std::string::npos);
  EXPECT_EQ(e2e::ListFolder(g.dir / "ivan_out"), std::vector<std::string>{});
  std::map<std::string, std::string> packets = g.Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(MaskSerials(packets.begin()->second), ExpectedIvanPacket());
}

}  // namespace
